#include "platform/SingleInstance.h"

#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMetaMethod>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace korvo {

namespace {

// One Shift-JIS byte (half-width katakana) can take three bytes of UTF-8.
constexpr qsizetype kMaxMessageBytes = SingleInstance::kMaxPathBytes * 3;
// Out of open files, the window leaves a connection in the queue this long.
constexpr int kAcceptPauseMs = 200;

socklen_t AbstractAddress(const QString& name, sockaddr_un& address) {
  const QByteArray bytes = name.toUtf8();
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The leading NUL puts the name in the abstract namespace; its length, not
  // a terminator, ends it.
  const std::size_t n = std::min(std::size_t(bytes.size()), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, bytes.constData(), n);
  return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// Whether the process at the other end of a connected socket runs as this user.
bool SameUser(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

void Drop(QLocalSocket* socket) {
  socket->abort();
  socket->deleteLater();
}

constexpr int kTimedOut = -1, kEnded = -2;

// Waits for one byte from socket: the byte, kEnded at the end of the
// connection, kTimedOut after timeoutMs.
int ReadByte(int socket, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    pollfd p{socket, POLLIN, 0};
    const int left = int(std::max<qint64>(0, timeoutMs - timer.elapsed()));
    const int ready = ::poll(&p, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return kTimedOut;
    unsigned char byte = 0;
    const ssize_t n = ::recv(socket, &byte, 1, 0);
    if (n == 1) return byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return kEnded;
  }
}

}  // namespace

SingleInstance::SingleInstance(const QString& programFolder, int ioTimeoutMs, QObject* parent)
    : QObject(parent), ioTimeoutMs_(ioTimeoutMs) {
  // By the folder's real path: every name of one folder meets at one lock, and so at one socket.
  const QString real = QFileInfo(programFolder).canonicalFilePath();
  QByteArray hash = QCryptographicHash::hash((real.isEmpty() ? programFolder : real).toUtf8(), QCryptographicHash::Sha1)
                        .toHex()
                        .left(16);
  serverName_ = QString("korvo-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
  lockPath_ = QDir(programFolder).filePath(QString("WORK/KORVO-%1.LCK").arg(::getuid()));
}

SingleInstance::~SingleInstance() {
  delete notifier_;
  notifier_ = nullptr;
  if (listenFd_ >= 0) ::close(listenFd_);
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool SingleInstance::Acceptable(const QString& argument) {
  return RefusalOf(QFile::encodeName(argument)) == Refusal::None;
}

std::optional<QString> SingleInstance::SystemPath(const QString& argument) {
  std::optional<QByteArray> path = SystemPathBytes(argument);
  if (!path) return std::nullopt;
  return QFile::decodeName(*path);
}

std::optional<QByteArray> SingleInstance::SystemPathBytes(const QString& argument) {
  if (argument.isEmpty()) return QByteArray();
  // Resolved by the system, not as text: "L/../x" where L links elsewhere is
  // the x beside L's target, which is what a first start would open.
  const QByteArray name = QFile::encodeName(argument);
  auto real = [](const QByteArray& path) -> std::optional<QByteArray> {
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved) return std::nullopt;
    QByteArray result(resolved);
    std::free(resolved);
    return result;
  };
  if (std::optional<QByteArray> file = real(name)) return *file;
  const qsizetype slash = name.lastIndexOf('/');
  const QByteArray leaf = name.mid(slash + 1);
  if (!leaf.isEmpty() && leaf != "." && leaf != "..") {
    const QByteArray folder = QByteArray::fromStdString(FolderOf(name.toStdString()));
    if (std::optional<QByteArray> f = real(folder)) return *f + (f->endsWith('/') ? "" : "/") + leaf;
  }
  // No folder either: the name as typed, after the working folder, opens as it would here.
  if (name.startsWith('/')) return name;
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) return std::nullopt;
  QByteArray path(cwd);
  std::free(cwd);
  return path + "/" + name;
}

SingleInstance::Refusal SingleInstance::RefusalOf(const QByteArray& path) {
  // A name in other bytes than UTF-8 (a folder from Windows) would reach the
  // window as another name.
  if (!IsUtf8Name(path.toStdString())) return Refusal::NotUtf8;
  const QString text = QFile::decodeName(path);
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return Refusal::ControlCharacter;
  const std::string sjis = ToSjis(text);
  // A character outside the code page would come back as '?': no stored path can name it.
  if (FromSjis(sjis) != text) return Refusal::OutsideCodePage;
  if (sjis.size() > std::size_t(kMaxPathBytes)) return Refusal::TooLong;
  return Refusal::None;
}

int SingleInstance::Connect(const QString& name) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_un address;
  const socklen_t size = AbstractAddress(name, address);
  // Non-blocking: a full queue says EAGAIN rather than waiting.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool SingleInstance::TakeLock() {
  if (lockFd_ < 0) return false;
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) return false;
  // The holder's process id, for a later start that finds it not answering.
  const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
  const bool told = ::ftruncate(lockFd_, 0) == 0 && ::pwrite(lockFd_, pid.constData(), std::size_t(pid.size()), 0) > 0;
  Q_UNUSED(told);  // only a message would miss it
  return true;
}

SingleInstance::Role SingleInstance::Start(const QString& argument, int retryMs) {
  OpenLock();
  if (TakeFirst()) return Role::First;

  bool resolved = false;
  QString path;  // as it is handed over
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    const int socket = Connect(serverName_);
    if (socket >= 0) {
      if (!SameUser(socket)) {
        ::close(socket);
        otherUser_ = true;
        break;
      }
      otherUser_ = false;
      if (!resolved) {
        // Resolved here, not sooner: a start that becomes the first opens the argument itself.
        std::optional<QByteArray> bytes = SystemPathBytes(argument);
        if (!bytes) {
          error_ = errno;
          ::close(socket);
          return Role::Unnamed;
        }
        pathBytes_ = *bytes;
        path = QFile::decodeName(pathBytes_);
        resolved = true;
        refusal_ = RefusalOf(pathBytes_);
        if (refusal_ != Refusal::None) {
          ::close(socket);
          return Role::NotCarried;
        }
      }
      bool retry = false;
      const Role role = HandOver(socket, path, retry);
      ::close(socket);
      if (role != Role::NotTaken) return role;
      if (!retry || timer.elapsed() >= retryMs) break;
    }
    // The holder may have ended meanwhile, or still be starting.
    if (TakeFirst()) return Role::First;
    if (timer.elapsed() >= retryMs) break;
    QThread::msleep(100);
  }
  return NotTaken();
}

SingleInstance::Role SingleInstance::StartHandingNothing(const QByteArray& argument) {
  OpenLock();
  if (TakeFirst()) return Role::First;
  pathBytes_ = argument;
  refusal_ = RefusalOf(argument);
  return Role::NotCarried;
}

void SingleInstance::OpenLock() {
  QDir().mkpath(QFileInfo(lockPath_).path());
  // Held by the kernel for the process's life: a window killed leaves no lock.
  lockFd_ = ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

bool SingleInstance::TakeFirst() {
  // Without the lock file (WORK cannot be made), the socket's name, which
  // only one process can hold, is the lock.
  return lockFd_ >= 0 ? TakeLock() && (Listen(), true) : Listen();
}

SingleInstance::Role SingleInstance::HandOver(int socket, const QString& argument, bool& retry) {
  const QByteArray data = argument.toUtf8();
  const QByteArray message = QByteArray::number(data.size()) + '\n' + data;
  // Far below a socket's buffer: sent at once or not at all.
  if (::send(socket, message.constData(), std::size_t(message.size()), MSG_NOSIGNAL) != message.size()) {
    retry = true;
    return Role::NotTaken;
  }
  const int taken = ReadByte(socket, ioTimeoutMs_);
  if (taken != kTaken) {
    // Dropped unread (the window ended meanwhile): another try may meet the next one.
    retry = taken == kEnded;
    return Role::NotTaken;
  }
  // Taken: it opens once the window gets to it, even where that takes longer than we wait.
  ReadByte(socket, ioTimeoutMs_);
  return Role::Second;
}

SingleInstance::Role SingleInstance::NotTaken() {
  if (lockFd_ >= 0) {
    char text[32] = {};
    if (::pread(lockFd_, text, sizeof text - 1, 0) > 0) holder_ = std::atoll(text);
  }
  return Role::NotTaken;
}

bool SingleInstance::Listen() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  sockaddr_un address;
  const socklen_t size = AbstractAddress(serverName_, address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    ::close(fd);
    return false;
  }
  listenFd_ = fd;
  notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read);
  connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::Accept);
  return true;
}

void SingleInstance::Accept() {
  // Accepted here rather than by QLocalServer, which stops listening for good
  // where an accept fails (out of open files): the connection then waits.
  for (int n = 0; n < 4 * kMaxConnections; ++n) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      notifier_->setEnabled(false);
      QTimer::singleShot(kAcceptPauseMs, this, [this] { notifier_->setEnabled(true); });
      return;
    }
    if (!SameUser(fd) || (IsFull() && !MakeRoom(fd))) {
      ::close(fd);
      continue;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
      ::close(fd);
      delete socket;
      continue;
    }
    auto state = std::make_shared<Connection>();
    open_.push_back({socket, state});
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, state] { Read(socket, *state); });
    // One that sends no whole message in time is dropped.
    QTimer::singleShot(ioTimeoutMs_, socket, [socket, state] {
      if (!state->taken) Drop(socket);
    });
  }
}

bool SingleInstance::IsFull() {
  std::erase_if(open_, [](const Open& o) { return !o.socket || o.socket->state() != QLocalSocket::ConnectedState; });
  return open_.size() >= std::size_t(kMaxConnections);
}

bool SingleInstance::MakeRoom(int fd) {
  // A later start sends its message as it connects, and connects again where
  // it meets the end of one: a new connection with nothing to read yet is
  // closed, one with a message takes the place of the oldest idle one.
  char byte;
  if (::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 1) return false;
  for (const Open& o : open_)
    if (!o.state->taken) {
      Drop(o.socket);
      return true;
    }
  return false;
}

void SingleInstance::Read(QLocalSocket* socket, Connection& state) {
  if (state.taken) return;
  QByteArray& buffer = state.buffer;
  buffer.append(socket->readAll());
  const qsizetype nl = buffer.indexOf('\n');
  if (nl < 0) {
    if (buffer.size() > 64) Drop(socket);  // not one of ours
    return;
  }
  bool ok = false;
  const qsizetype size = buffer.left(nl).toLongLong(&ok);
  if (!ok || size < 0 || size > kMaxMessageBytes || buffer.size() - nl - 1 > size) {
    Drop(socket);  // not one message of one path
    return;
  }
  if (buffer.size() - nl - 1 < size) return;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString argument = utf8.decode(buffer.mid(nl + 1, size));
  buffer.clear();
  if (utf8.hasError() || !Acceptable(argument)) {
    Drop(socket);
    return;
  }
  // A start that gave up waiting has closed its end: it has told its user the
  // drawing was not taken, so it is not opened.
  char peek;
  if (::recv(int(socket->socketDescriptor()), &peek, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
    Drop(socket);
    return;
  }
  // One message per connection; nothing more is read, also while the
  // handler runs a modal box.
  state.taken = true;
  socket->write(&kTaken, 1);
  socket->flush();
  // Handed on outside this signal: a box the handler opens runs events,
  // in which the later start may end and its socket be deleted, and Qt's
  // frame that emits this signal would then go on with a deleted socket.
  waiting_.push_back({socket, argument});
  ScheduleHandOver();
}

void SingleInstance::connectNotify(const QMetaMethod& signal) {
  if (signal == QMetaMethod::fromSignal(&SingleInstance::handOver) && !waiting_.empty()) ScheduleHandOver();
}

void SingleInstance::ScheduleHandOver() {
  if (scheduled_) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        scheduled_ = false;
        HandOverWaiting();
      },
      Qt::QueuedConnection);
}

void SingleInstance::Release(QLocalSocket* socket) {
  if (!socket || socket->state() != QLocalSocket::ConnectedState) return;  // it gave up meanwhile
  socket->write(&kHandled, 1);
  socket->flush();
  socket->disconnectFromServer();
}

void SingleInstance::HandOverWaiting() {
  // One at a time: an argument that comes while a box about another is open
  // waits for it. None is handed before a handler is connected.
  if (handing_ || !isSignalConnected(QMetaMethod::fromSignal(&SingleInstance::handOver))) return;
  handing_ = true;
  // Whatever the handler throws goes on to the application's box; the start
  // it served is let go, and the arguments behind it are handed on after.
  struct Done {
    SingleInstance& self;
    QPointer<QLocalSocket> serving;
    ~Done() {
      self.handing_ = false;
      self.Release(serving);
      if (!self.waiting_.empty()) self.ScheduleHandOver();
    }
  } done{*this, nullptr};
  while (!waiting_.empty()) {
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    done.serving = next.socket;
    emit handOver(next.argument);
    done.serving = nullptr;
    Release(next.socket);
  }
}

}  // namespace korvo
