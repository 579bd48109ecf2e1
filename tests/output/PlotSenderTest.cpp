// The plot sender over a real pseudo-terminal: the bytes the plotter gets,
// the port settings it sees, a stop while the plotter holds the line, and a
// port that is taken. The settings' mapping is a table of its own: a pty
// takes only eight data bits without parity.

#include "common/TestSupport.h"
#include "core/Settings.h"
#include "output/plot/PlotSender.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace korvo {
namespace {

// Each row feeds the four settings in and expects the port values: xFlow 0 gives hardware flow
// control and 1 or 2 software; values out of range (parity 5, six data bits, three stop bits) map
// to no value.
TEST(PlotPortSettingsTest, MapsTheSettingsToThePort) {
  struct Case {
    int parity, byteSize, stopBits, xFlow;
    std::optional<QSerialPort::Parity> p;
    std::optional<QSerialPort::DataBits> d;
    std::optional<QSerialPort::StopBits> s;
    QSerialPort::FlowControl f;
  } cases[] = {
      {0, 8, 1, 1, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::SoftwareControl},
      {1, 7, 2, 0, QSerialPort::OddParity, QSerialPort::Data7, QSerialPort::TwoStop, QSerialPort::HardwareControl},
      {2, 8, 1, 0, QSerialPort::EvenParity, QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::HardwareControl},
      {5, 6, 3, 2, std::nullopt, std::nullopt, std::nullopt, QSerialPort::SoftwareControl},
  };
  for (const Case& c : cases) {
    const PlotPortSettings m = MapPlotPortSettings(c.parity, c.byteSize, c.stopBits, c.xFlow);
    EXPECT_EQ(m.parity, c.p) << c.parity;
    EXPECT_EQ(m.dataBits, c.d) << c.byteSize;
    EXPECT_EQ(m.stopBits, c.s) << c.stopBits;
    EXPECT_EQ(m.flow, c.f) << c.xFlow;
  }
}

class PlotSenderTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // The slave end stands in for the plotter port through PlotPortOverride, while the test reads
    // and writes as the plotter on the master end.
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    PlotPortOverride = QString::fromLocal8Bit(ttyname(slave_));
    // A non-blocking master lets Drain stop once the pty holds nothing more, rather than waiting
    // for bytes that never come.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Two stop bits and XON/XOFF are set here so the tests can see CSTOPB and IXON on the pty once
    // the sender has opened it.
    Parity = 0, ByteSize = 8, StopBits = 2, XFlow = 1, BaudRate = 9600;
    // The sender runs while PlotState is 1; the tests set 2 to ask for a stop and expect 0 once
    // the sender is done.
    PlotState = 1;
  }
  void TearDown() override {
    // Reset so a later test does not start with a plot still marked as running.
    PlotState = 0;
    PlotPortOverride.clear();
    ::close(master_);
    ::close(slave_);
    ProgramFolderTest::TearDown();
  }
  std::string Drain() {
    std::string got;
    char buf[4096];
    // Reads until read gives 0 or -1, which includes EAGAIN on the empty non-blocking master.
    for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;) got.append(buf, std::size_t(n));
    return got;
  }
  int master_ = -1, slave_ = -1;
};

TEST_F(PlotSenderTest, SendsThePlotFileWithLineFeeds) {
  WriteFile("WORK/PLOT.OUT", "IN;\r\nSP1;\r\nPU0,0;PD10,10;\r\n");
  PlotDrv sender(Path("WORK/PLOT.OUT"), QString());
  QSignalSpy images(&sender, &PlotDrv::PlotImage);
  QSignalSpy messages(&sender, &PlotDrv::PlotMessage);
  sender.start();
  ASSERT_TRUE(sender.wait(test::kPatienceMs));
  // The sender writes each CRLF of the file as a lone LF.
  EXPECT_EQ(Drain(), "IN;\nSP1;\nPU0,0;PD10,10;\n");
  EXPECT_EQ(messages.count(), 0);
  ASSERT_EQ(images.count(), 2);
  // A short file gives exactly two PlotImage signals, 30 and then 6.
  EXPECT_EQ(images.at(0).at(0).toInt(), 30);
  EXPECT_EQ(images.at(1).at(0).toInt(), 6);
  EXPECT_EQ(PlotState, 0);
}

TEST_F(PlotSenderTest, AStopEndsAStalledPlot) {
  std::string big;
  // About 20000 lines, far more than the pty buffers, so the sender is still writing when the
  // plotter holds the line.
  for (int i = 0; i < 20000; ++i) big += "PU0,0;PD" + std::to_string(i) + ",10;\r\n";
  WriteFile("WORK/PLOT.OUT", big);
  PlotDrv sender(Path("WORK/PLOT.OUT"), QString());
  QSignalSpy images(&sender, &PlotDrv::PlotImage);
  QSignalSpy messages(&sender, &PlotDrv::PlotMessage);
  sender.start();
  // Once the port is set up (two stop bits, then XON/XOFF; opening clears
  // the pty's own IXON), the plotter says XOFF and reads nothing more.
  termios t{};
  QElapsedTimer setup;
  setup.start();
  do {
    ASSERT_EQ(tcgetattr(master_, &t), 0);
  } while (!((t.c_cflag & CSTOPB) && (t.c_iflag & IXON)) && setup.elapsed() < test::kPatienceMs);
  EXPECT_TRUE(t.c_iflag & IXON);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  const char xoff = 0x13;
  // XOFF from the plotter side stops the slave's output, since IXON is now set on it.
  ASSERT_EQ(::write(master_, &xoff, 1), 1);
  QThread::msleep(300);
  EXPECT_FALSE(sender.isFinished());
  EXPECT_EQ(PlotState, 1);
  EXPECT_EQ(messages.count(), 0) << (messages.isEmpty() ? "" : messages.at(0).at(0).toString().toStdString());

  // The plotter still holds XOFF: only the stop can end the sender.
  PlotState = 2;
  // The sender can only return here because it sees the stop request.
  ASSERT_TRUE(sender.wait(test::kPatienceMs));
  EXPECT_EQ(PlotState, 0);
  EXPECT_EQ(messages.count(), 0);
  ASSERT_FALSE(images.isEmpty());
  EXPECT_EQ(images.last().at(0).toInt(), 6);
  // Less than the whole file arrives, because the rest was never sent after XOFF.
  EXPECT_LT(Drain().size(), big.size());
}

TEST_F(PlotSenderTest, HardwareFlowControlAndATakenPort) {
  XFlow = 0;
  // With 200000 bytes the sender is still running while the CRTSCTS flag is polled.
  std::string big(200000, 'x');
  WriteFile("WORK/PLOT.OUT", big);
  {
    PlotDrv sender(Path("WORK/PLOT.OUT"), QString());
    sender.start();
    termios t{};
    QElapsedTimer setup;
    setup.start();
    do tcgetattr(master_, &t);
    while (!(t.c_cflag & CRTSCTS) && setup.elapsed() < test::kPatienceMs);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_iflag & IXON);
    PlotState = 2;
    ASSERT_TRUE(sender.wait(test::kPatienceMs));
  }

  // A second open of the same pty leaves the sender unable to open the port.
  QSerialPort holder(PlotPortOverride);
  ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
  PlotState = 1;
  PlotDrv sender(Path("WORK/PLOT.OUT"), QString());
  QSignalSpy messages(&sender, &PlotDrv::PlotMessage);
  sender.start();
  ASSERT_TRUE(sender.wait(test::kPatienceMs));
  ASSERT_EQ(messages.count(), 1);
  // The failure gives a single fixed message, and PlotState goes back to 0.
  EXPECT_EQ(messages.at(0).at(0).toString(), QString::fromUtf8("コミニュケーションポート初期化失敗"));
  EXPECT_EQ(PlotState, 0);
}

}  // namespace
}  // namespace korvo
