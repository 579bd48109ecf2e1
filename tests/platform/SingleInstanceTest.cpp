#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace korvo {
namespace {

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
  EXPECT_EQ(one.Start(QString()), SingleInstance::Role::First);
  EXPECT_EQ(two.Start(QString()), SingleInstance::Role::First);
}

}  // namespace
}  // namespace korvo
