#pragma once
// One running window per user and program folder. The first start holds a
// lock on a file in the program folder's WORK (named with the user's id, so
// that neither the environment nor another user's window moves it) and
// listens on a socket in Linux's abstract namespace, whose name the kernel
// frees with the process. An abstract socket has no permissions: each side
// takes the other only when it runs as the same user. A later start finds
// the lock taken, hands its argument over, waits until the running window has
// handled it, and ends; where the holder is gone it becomes the first start.
//
// The hand-over message is "<size>\n" and the argument as UTF-8: one drawing
// path that fits the program's stored paths (at most 255 bytes as Shift-JIS),
// or nothing. The server takes exactly one such message per connection and
// drops anything else unread; it answers kTaken as soon as it has the message
// and kHandled once it has handed it on. It hands the arguments on one at a
// time, each after the socket's own signal has returned, so that a later start
// ending while a box about its drawing is open takes nothing down with it.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <memory>
#include <optional>

class QLocalSocket;
class QSocketNotifier;

namespace korvo {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // How long a connection may take to send its message, and a later start
  // waits for each answer: the running window may be reading a big drawing.
  static constexpr int kIoTimeoutMs = 30000;
  // Connections read at once, so that idle ones cannot use up the window's
  // open files.
  static constexpr int kMaxConnections = 32;
  static constexpr char kTaken = '+', kHandled = '1';

  // programFolder: whose window instances meet in; the user is added.
  explicit SingleInstance(const QString& programFolder, int ioTimeoutMs = kIoTimeoutMs, QObject* parent = nullptr);
  ~SingleInstance() override;

  enum class Role {
    First,       // this is the running instance
    Second,      // handed over (or taken, to be opened later): end the process
    NotCarried,  // PathBytes() is refused (Refused()); nothing was handed over
    Unnamed,     // a relative argument, and the working folder has no name (Error())
    NotTaken,    // a window holds the lock, but none of this user took the message
  };

  // Takes the lock or, when another instance holds it, hands the argument
  // over as the system resolves it in this process's working folder
  // (retrying for up to retryMs while that instance is still starting).
  Role Start(const QString& argument, int retryMs = 5000);
  // Takes the lock where it is free; else hands nothing over, refusing the
  // argument (bytes that come through no QString unchanged): NotCarried.
  Role StartHandingNothing(const QByteArray& argument);

  // Why a path is not handed over.
  enum class Refusal { None, NotUtf8, ControlCharacter, OutsideCodePage, TooLong };
  static Refusal RefusalOf(const QByteArray& path);

  // The socket's abstract name, per user and program folder.
  const QString& ServerName() const { return serverName_; }
  // After Start: the path handed over or refused, as the system's bytes;
  // the errno of Unnamed; the process holding the lock (0 where unknown);
  // whether the socket answered as another user's.
  const QByteArray& PathBytes() const { return pathBytes_; }
  // After NotCarried: why.
  Refusal Refused() const { return refusal_; }
  int Error() const { return error_; }
  qint64 Holder() const { return holder_; }
  bool OtherUser() const { return otherUser_; }

  // A connected socket to the server of name, or -1 (errno set).
  static int Connect(const QString& name);
  // The path the system opens for argument: the real path of the file, or of
  // its folder and its name where the file is missing; nothing (errno set)
  // where a relative argument meets a working folder that has no name.
  static std::optional<QString> SystemPath(const QString& argument);
  // The same as the system's bytes, which may be no UTF-8 (through a folder
  // or link named in other bytes).
  static std::optional<QByteArray> SystemPathBytes(const QString& argument);

  // Longest argument handed over, in Shift-JIS bytes.
  static constexpr int kMaxPathBytes = 255;
  // True for an argument the server takes: empty, or one line of text in the
  // code page of at most kMaxPathBytes bytes.
  static bool Acceptable(const QString& argument);

 signals:
  // A later start handed this argument over (empty when it had none). The
  // handler runs before the later start is told it may end.
  void handOver(const QString& argument);

 protected:
  // Arguments taken before anyone handles them wait for the first handler.
  void connectNotify(const QMetaMethod& signal) override;

 private:
  void OpenLock();
  bool TakeLock();
  bool TakeFirst();
  bool Listen();
  void Accept();
  struct Connection {
    QByteArray buffer;   // what came of the message so far
    bool taken = false;  // the whole message came
  };
  bool IsFull();
  bool MakeRoom(int socket);
  void Read(QLocalSocket* socket, Connection& state);
  Role NotTaken();
  void HandOverWaiting();
  void ScheduleHandOver();
  // Tells a later start its argument was handled and ends its connection.
  void Release(QLocalSocket* socket);
  Role HandOver(int socket, const QString& argument, bool& retry);

  struct Waiting {
    QPointer<QLocalSocket> socket;  // gone once the later start has ended
    QString argument;
  };

  QString serverName_;
  QString lockPath_;
  int ioTimeoutMs_;
  int lockFd_ = -1;
  int listenFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  struct Open {
    QPointer<QLocalSocket> socket;
    std::shared_ptr<Connection> state;
  };
  std::deque<Open> open_;  // in the order accepted
  std::deque<Waiting> waiting_;
  bool handing_ = false;
  bool scheduled_ = false;  // a HandOverWaiting is queued
  QByteArray pathBytes_;
  Refusal refusal_ = Refusal::None;
  int error_ = 0;
  qint64 holder_ = 0;
  bool otherUser_ = false;
};

}  // namespace korvo
