#include "platform/SingleInstance.h"

#include "platform/Sjis.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <unistd.h>

namespace korvo {

namespace {

constexpr int kIoTimeoutMs = 30000;  // the first instance may be reading a big drawing
// One Shift-JIS byte (half-width katakana) can take three bytes of UTF-8.
constexpr qsizetype kMaxMessageBytes = SingleInstance::kMaxPathBytes * 3;

QString LockPath(const QString& serverName) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir + "/" + serverName + ".lock";
}

}  // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
  QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  serverName_ = QString("korvo-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Acceptable(const QString& argument) {
  for (QChar c : argument)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  std::string sjis = ToSjis(argument);
  // A character outside the code page would come back as '?': no stored path can name it.
  return sjis.size() <= std::size_t(kMaxPathBytes) && FromSjis(sjis) == argument;
}

SingleInstance::Role SingleInstance::Start(const QString& argument, int retryMs) {
  lock_ = std::make_unique<QLockFile>(LockPath(serverName_));
  // Held for the whole run, so never stale by age; a lock left by a crashed
  // process is still recognised by its process id and taken over.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) {
    Listen();  // without a server, later starts just find no one to hand over to
    return Role::First;
  }

  // Another instance runs (or is still starting): hand the argument over,
  // absolute, since that instance's working folder is not this one's.
  const QString path = argument.isEmpty() ? argument : QFileInfo(argument).absoluteFilePath();
  QElapsedTimer timer;
  timer.start();
  do {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (socket.waitForConnected(500)) {
      if (!Acceptable(path)) return Role::NotCarried;
      const QByteArray data = path.toUtf8();
      socket.write(QByteArray::number(data.size()) + '\n' + data);
      socket.flush();
      socket.waitForBytesWritten(kIoTimeoutMs);
      // The answer comes once the running instance has handled the argument.
      socket.waitForReadyRead(kIoTimeoutMs);
      return Role::Second;
    }
    // The holder may have died between our lock test and now.
    if (lock_->tryLock(0)) {
      Listen();
      return Role::First;
    }
    QThread::msleep(100);
  } while (timer.elapsed() < retryMs);
  return Role::Dropped;
}

bool SingleInstance::Listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(serverName_);  // a socket file left by a crash
  if (!server_->listen(serverName_)) return false;
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
  return true;
}

void SingleInstance::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      qsizetype nl = buffer->indexOf('\n');
      if (nl < 0) {
        if (buffer->size() > 64) socket->abort();  // not one of ours
        return;
      }
      bool ok = false;
      qsizetype size = buffer->left(nl).toLongLong(&ok);
      if (!ok || size < 0 || size > kMaxMessageBytes || buffer->size() - nl - 1 > size) {
        socket->abort();  // not one message of one path
        return;
      }
      if (buffer->size() - nl - 1 < size) return;
      QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      QString argument = utf8.decode(buffer->mid(nl + 1, size));
      buffer->clear();
      if (utf8.hasError() || !Acceptable(argument)) {
        socket->abort();
        return;
      }
      // One message per connection; nothing more is read, also while the
      // handler runs a modal box.
      disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
      // Handed on outside this signal: a box the handler opens runs events,
      // in which the later start may end and its socket be deleted, and Qt's
      // frame that emits this signal would then go on with a deleted socket.
      waiting_.push_back({socket, argument});
      if (waiting_.size() == 1 && !handing_)
        QMetaObject::invokeMethod(this, &SingleInstance::HandOverWaiting, Qt::QueuedConnection);
    });
  }
}

void SingleInstance::HandOverWaiting() {
  // One at a time: an argument that comes while a box about another is open
  // waits for it.
  if (handing_) return;
  handing_ = true;
  struct Done {
    bool& handing;
    ~Done() { handing = false; }
  } done{handing_};
  while (!waiting_.empty()) {
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    emit handOver(next.argument);
    if (!next.socket || next.socket->state() != QLocalSocket::ConnectedState) continue;  // it gave up meanwhile
    next.socket->write("1");
    next.socket->flush();
    next.socket->disconnectFromServer();
  }
}

}  // namespace korvo
