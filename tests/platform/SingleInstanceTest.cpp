#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include <thread>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstddef>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvo {
namespace {

constexpr int kPatienceMs = 20000;

// Runs this thread's events until done() or the patience runs out.
template <typename Done>
bool EventsUntil(Done done) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    if (done()) return true;
    if (timer.elapsed() > kPatienceMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// Reaps a forked child within the patience (killing it after): its exit
// status, -1 where a signal ended it, -2 where it had to be killed.
int Reaped(pid_t child) {
  if (child <= 0) return -2;  // never a group or every process
  int status = 0;
  if (!EventsUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; })) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -2;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A later start in another thread: it waits for the first instance, whose
// events this thread runs meanwhile.
SingleInstance::Role LaterStart(const QString& folder, const QString& argument, int ioTimeoutMs, int retryMs,
                                const std::function<bool()>& done) {
  SingleInstance::Role role = SingleInstance::Role::First;
  bool ended = false;
  std::thread later([&] {
    SingleInstance other(folder, ioTimeoutMs);
    role = other.Start(argument, retryMs);
    ended = true;
  });
  EventsUntil([&] { return ended && done(); });
  later.join();
  return role;
}

TEST(SingleInstance, ASecondStartHandsItsArgumentOver) {
  QTemporaryDir key;
  SingleInstance first(key.path());
  ASSERT_EQ(first.Start(QString()), SingleInstance::Role::First);
  QStringList received;
  QObject::connect(&first, &SingleInstance::handOver, [&](const QString& a) { received << a; });

  // The second start runs in another thread: it waits for the first instance,
  // whose event loop must run meanwhile.
  for (QString argument : {QString::fromUtf8("/tmp/図面 1.DG4"), QString()}) {
    SingleInstance::Role role = SingleInstance::Role::First;
    std::thread second([&] {
      SingleInstance other(key.path());
      role = other.Start(argument);
    });
    while (received.size() < (argument.isEmpty() ? 2 : 1)) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    second.join();
    EXPECT_EQ(role, SingleInstance::Role::Second);
  }
  EXPECT_EQ(received, (QStringList{QString::fromUtf8("/tmp/図面 1.DG4"), QString()}));
}

TEST(SingleInstance, OtherFoldersDoNotMeet) {
  QTemporaryDir a, b;
  SingleInstance one(a.path()), two(b.path());
  EXPECT_NE(one.ServerName(), two.ServerName());
  // Another name of the same folder meets the same window.
  ASSERT_TRUE(QFile::link(a.path(), b.path() + "/a"));
  EXPECT_EQ(SingleInstance(b.path() + "/a/").ServerName(), one.ServerName());
  EXPECT_EQ(one.Start(QString()), SingleInstance::Role::First);
  EXPECT_EQ(two.Start(QString()), SingleInstance::Role::First);
}

// A message taken but not yet handled (here: no handler yet, as while the
// window is still being made) ends the later start as handed over, and is
// handed on once a handler comes.
TEST(SingleInstance, ATakenArgumentIsHandedOnLater) {
  QTemporaryDir key;
  SingleInstance first(key.path());
  ASSERT_EQ(first.Start(QString()), SingleInstance::Role::First);
  const QString drawing = key.path() + "/a.DG4";
  EXPECT_EQ(LaterStart(key.path(), drawing, 300, 5000, [] { return true; }), SingleInstance::Role::Second);
  QStringList received;
  QObject::connect(&first, &SingleInstance::handOver, [&](const QString& a) { received << a; });
  EXPECT_TRUE(EventsUntil([&] { return !received.isEmpty(); }));
  EXPECT_EQ(received, QStringList{drawing});
}

// A handler that throws (a drawing that could not be read, say) stops no
// hand-over: the start it served is let go at once, the arguments taken
// behind it are handed on, and later starts are served as before.
TEST(SingleInstance, AHandlerThatThrowsStopsNoHandOver) {
  QTemporaryDir key;
  SingleInstance first(key.path());
  ASSERT_EQ(first.Start(QString()), SingleInstance::Role::First);
  QStringList received;
  QObject::connect(&first, &SingleInstance::handOver, [&](const QString& a) {
    if (a.endsWith("bad.DG4")) throw std::runtime_error("unread");
    received << a;
  });
  // Three starts' messages wait together before the window gets to them.
  std::vector<int> starts;
  for (const char* name : {"/bad.DG4", "/a.DG4", "/b.DG4"}) {
    const QByteArray body = (key.path() + name).toUtf8();
    const QByteArray message = QByteArray::number(body.size()) + '\n' + body;
    const int fd = SingleInstance::Connect(first.ServerName());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, message.constData(), std::size_t(message.size()), MSG_NOSIGNAL), message.size());
    starts.push_back(fd);
  }
  // Each start reads it was taken and handled, the first too.
  std::vector<std::string> answers(starts.size());
  int thrown = 0;
  auto answered = [&] {
    for (std::size_t i = 0; i < starts.size(); ++i) {
      char c;
      while (::recv(starts[i], &c, 1, MSG_DONTWAIT) == 1) answers[i] += c;
    }
    return std::all_of(answers.begin(), answers.end(), [](const std::string& a) { return a == "+1"; });
  };
  QElapsedTimer timer;
  timer.start();
  while (!answered() && timer.elapsed() < kPatienceMs) {
    // One pass of the event loop at a time, the posted hand-over sent from
    // here: what it throws comes here, as the program's application object
    // takes it, never through the event loop's own frames.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    try {
      QCoreApplication::sendPostedEvents();
    } catch (const std::runtime_error&) {
      ++thrown;
    }
  }
  EXPECT_EQ(answers, (std::vector<std::string>(3, "+1")));
  for (int fd : starts) ::close(fd);
  EXPECT_EQ(thrown, 1);
  EXPECT_EQ(received, (QStringList{key.path() + "/a.DG4", key.path() + "/b.DG4"}));
  const QString later = key.path() + "/c.DG4";
  EXPECT_EQ(LaterStart(key.path(), later, 5000, 5000, [&] { return received.size() == 3; }), SingleInstance::Role::Second);
  EXPECT_EQ(received.value(2), later);
}

// Whether the server has ended the connection: it reads as ended within the patience.
bool EndedByServer(int fd) {
  return EventsUntil([fd] {
    pollfd p{fd, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 0) == 1 && ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
  });
}

// A forked child killed and reaped when the test ends, also on a failed assertion.
struct EndsWithTheTest {
  pid_t pid;
  ~EndsWithTheTest() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    Reaped(pid);
  }
};

// A child process that, once told, makes many idle connections to the
// server of name and holds them until it is destroyed. Made before the test
// takes this process's spare open files, which the pipes need.
class Crowd {
 public:
  explicit Crowd(const QString& name) {
    if (::pipe(go_) != 0 || ::pipe(ready_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      char c;
      if (::read(go_[0], &c, 1) != 1) ::_exit(1);
      for (int i = 0; i < 4 * SingleInstance::kMaxConnections; ++i) SingleInstance::Connect(name);
      (void)!::write(ready_[1], "x", 1);
      ::pause();
      ::_exit(0);
    }
  }
  ~Crowd() {
    const EndsWithTheTest child{pid_};
    for (int fd : {go_[0], go_[1], ready_[0], ready_[1]})
      if (fd >= 0) ::close(fd);
  }
  // Whether the connections were made within the patience.
  bool Come() {
    if (pid_ <= 0 || ::write(go_[1], "x", 1) != 1) return false;
    return EventsUntil([this] {
      pollfd p{ready_[0], POLLIN, 0};
      return ::poll(&p, 1, 0) == 1;
    });
  }

 private:
  pid_t pid_ = -1;
  int go_[2] = {-1, -1}, ready_[2] = {-1, -1};
};

// Connections that send no whole message are dropped after the time they
// have, and only so many are read at once: a crowd of idle ones keeps no later
// start out, nor does a want of open files once it is over.
TEST(SingleInstance, IdleConnectionsAreDroppedAndCannotStopTheServer) {
  QTemporaryDir key;
  SingleInstance first(key.path(), 1500);
  ASSERT_EQ(first.Start(QString()), SingleInstance::Role::First);
  QStringList received;
  QObject::connect(&first, &SingleInstance::handOver, [&](const QString& a) { received << a; });

  for (const char* sent : {"", "5\nab"}) {
    SCOPED_TRACE(sent);
    const int fd = SingleInstance::Connect(first.ServerName());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, sent, std::strlen(sent), MSG_NOSIGNAL), ssize_t(std::strlen(sent)));
    EXPECT_TRUE(EndedByServer(fd));
    ::close(fd);
  }

  // Children hold many idle connections.
  auto runFor = [&](int ms) {
    qsizetype most = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      most = std::max(most, first.findChildren<QLocalSocket*>().size());
    }
    return most;
  };
  {
    Crowd crowd(first.ServerName()), second(first.ServerName());
    ASSERT_TRUE(crowd.Come());
    const qsizetype most = runFor(500);
    EXPECT_GT(most, 0);
    EXPECT_LE(most, qsizetype(SingleInstance::kMaxConnections));
    // A later start gets through them before any is dropped for its time.
    const QString crowded = key.path() + "/a.DG4";
    EXPECT_EQ(LaterStart(key.path(), crowded, SingleInstance::kIoTimeoutMs, 500, [&] { return !received.isEmpty(); }),
              SingleInstance::Role::Second);
    EXPECT_EQ(received, QStringList{crowded});
    received.clear();
    // Another crowd comes while the window has no open file to spare (the
    // event loop's poll takes no more than the limit).
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size() - 1);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const bool came = second.Come();
    runFor(1000);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(came);
  }

  const QString drawing = key.path() + "/b.DG4";
  EXPECT_EQ(LaterStart(key.path(), drawing, SingleInstance::kIoTimeoutMs, 5000, [&] { return !received.isEmpty(); }),
            SingleInstance::Role::Second);
  EXPECT_EQ(received, QStringList{drawing});
}

// An abstract socket has no permissions: each end takes the other only when
// it runs as the same user.
TEST(SingleInstance, AnotherUsersEndIsNotTaken) {
  if (::getuid() != 0) GTEST_SKIP() << "starting a process as another user needs root";
  constexpr uid_t kOther = 65534;
  QTemporaryDir key;
  SingleInstance first(key.path());
  ASSERT_EQ(first.Start(QString()), SingleInstance::Role::First);
  QStringList received;
  QObject::connect(&first, &SingleInstance::handOver, [&](const QString& a) { received << a; });
  // Another user's later start: closed unread.
  const QString name = first.ServerName();
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setuid(kOther) != 0) ::_exit(3);
    const int fd = SingleInstance::Connect(name);
    if (fd < 0 || ::send(fd, "10\n/tmp/a.DG4", 13, MSG_NOSIGNAL) != 13) ::_exit(4);
    pollfd p{fd, POLLIN, 0};
    char c;
    // Closed unread: ended, or reset for the bytes left.
    ::_exit(::poll(&p, 1, kPatienceMs) == 1 && ::recv(fd, &c, 1, 0) <= 0 ? 0 : 5);
  }
  EXPECT_EQ(Reaped(child), 0);
  EXPECT_TRUE(received.isEmpty());

  // Another user's process listening under the window's name: nothing is handed to it.
  QTemporaryDir squatted;
  SingleInstance later(squatted.path());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const QByteArray bytes = later.ServerName().toUtf8();
  child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, bytes.constData(), std::size_t(bytes.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::setuid(kOther) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + bytes.size())) ||
        ::listen(fd, 8))
      ::_exit(3);
    (void)!::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  const EndsWithTheTest squatter{child};
  ::close(ready[1]);
  const bool listening = EventsUntil([&] {
    pollfd p{ready[0], POLLIN, 0};
    char c;
    return ::poll(&p, 1, 0) == 1 && ::read(ready[0], &c, 1) == 1;
  });
  ::close(ready[0]);
  ASSERT_TRUE(listening);
  // The lock is held, as by a window of this user still starting.
  ASSERT_TRUE(QDir(squatted.path()).mkpath("WORK"));
  const int lock = ::open(QFile::encodeName(squatted.path() + QString("/WORK/KORVO-0.LCK")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(later.Start("/tmp/a.DG4", 300), SingleInstance::Role::NotTaken);
  EXPECT_TRUE(later.OtherUser());
  ::close(lock);
}

// The path a later start hands over is the one the system opens, whatever
// the text says: through a linked folder ".." is the link target's parent.
TEST(SingleInstance, PathsAsTheSystemResolvesThem) {
  QTemporaryDir dir;
  const QString root = QDir(dir.path()).canonicalPath();
  ASSERT_TRUE(QDir().mkpath(root + "/R/deep") && QDir().mkpath(root + "/A"));
  ASSERT_TRUE(QFile::link(root + "/R/deep", root + "/A/L"));
  QFile existing(root + QString::fromUtf8("/R/部品図.DG4"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(root + "/A"));
  struct Case {
    const char* argument;
    QString expected;
  };
  const Case cases[] = {
      {"L/../部品図.DG4", root + QString::fromUtf8("/R/部品図.DG4")},
      {"L/../新しい.DG4", root + QString::fromUtf8("/R/新しい.DG4")},  // missing: its folder's real path
      {"L/none/../x.DG4", root + "/A/L/none/../x.DG4"},                 // no folder either: as typed, from here
      {"./L/", root + "/R/deep"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(SingleInstance::SystemPath(QString::fromUtf8(c.argument)).value_or("(none)"), c.expected);
  }
  // A working folder that was removed has no name to put before a relative one.
  ASSERT_TRUE(QDir(root).mkdir("gone") && QDir::setCurrent(root + "/gone") && QDir(root).rmdir("gone"));
  EXPECT_FALSE(SingleInstance::SystemPath("x.DG4").has_value());
  EXPECT_EQ(SingleInstance::SystemPath(root + "/A/x.DG4").value_or("(none)"), root + "/A/x.DG4");
  QDir::setCurrent(saved);
}

}  // namespace
}  // namespace korvo
