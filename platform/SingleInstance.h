#pragma once
// One running instance per user and program folder. The first start takes a
// lock file and listens on a local socket that only its user can reach; a
// second start finds the lock taken, hands its argument over through the
// socket as an absolute path, waits until the first instance has handled it,
// and ends.
//
// The hand-over message is "<size>\n" and the argument as UTF-8: one drawing
// path that fits the program's stored paths (at most 255 bytes as Shift-JIS),
// or nothing. The server takes exactly one such message per connection and
// drops anything else unread. It hands the arguments on one at a time, each
// after the socket's own signal has returned, so that a later start ending
// while a box about its drawing is open takes nothing down with it.

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace korvo {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // key: what makes instances meet (the program folder); the user is added.
  explicit SingleInstance(const QString& key, QObject* parent = nullptr);
  ~SingleInstance() override;

  enum class Role { First, Second, Dropped, NotCarried };

  // Takes the lock or, when another instance holds it, hands the argument
  // over, made absolute in this process's working folder (retrying for up to
  // retryMs while that instance is still starting). Second: handed over, end
  // the process. Dropped: the other instance never answered; end without
  // handing over. NotCarried: the absolute path is not Acceptable, nothing
  // was handed over. First: this is the running instance.
  Role Start(const QString& argument, int retryMs = 5000);

  // The socket name, per user and key.
  const QString& ServerName() const { return serverName_; }

  // Longest argument handed over, in Shift-JIS bytes.
  static constexpr int kMaxPathBytes = 255;
  // True for an argument the server takes: empty, or one line of text in the
  // code page of at most kMaxPathBytes bytes.
  static bool Acceptable(const QString& argument);

 signals:
  // A later start handed this argument over (empty when it had none). The
  // handler runs before the later start is told it may end.
  void handOver(const QString& argument);

 private:
  bool Listen();
  void Accept();
  void HandOverWaiting();

  struct Waiting {
    QPointer<QLocalSocket> socket;  // gone once the later start has ended
    QString argument;
  };

  QString serverName_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
  std::deque<Waiting> waiting_;
  bool handing_ = false;
};

}  // namespace korvo
