#include "output/plot/PlotSender.h"

#include "core/Settings.h"
#include "platform/SafeFile.h"

#include <QFileInfo>

#include <cerrno>

namespace korvo {

std::atomic<int> PlotState{0};
QString PlotPortOverride;

QString PlotPortName(int commPort) {
  const QString serial = QStringLiteral("/dev/ttyS%1").arg(commPort - 1);
  const QString usb = QStringLiteral("/dev/ttyUSB%1").arg(commPort - 1);
  return !QFileInfo::exists(serial) && QFileInfo::exists(usb) ? usb : serial;
}

PlotPortSettings MapPlotPortSettings(int parity, int byteSize, int stopBits, int xFlow) {
  PlotPortSettings s;
  switch (parity) {
    case 0: s.parity = QSerialPort::NoParity; break;
    case 1: s.parity = QSerialPort::OddParity; break;
    case 2: s.parity = QSerialPort::EvenParity; break;
    default: break;
  }
  if (byteSize == 7) s.dataBits = QSerialPort::Data7;
  if (byteSize == 8) s.dataBits = QSerialPort::Data8;
  if (stopBits == 1) s.stopBits = QSerialPort::OneStop;
  if (stopBits == 2) s.stopBits = QSerialPort::TwoStop;
  s.flow = xFlow != 0 ? QSerialPort::SoftwareControl : QSerialPort::HardwareControl;
  return s;
}

PlotDrv::PlotDrv(std::string file, QString port, QObject* parent)
    : QThread(parent), file_(std::move(file)), port_(std::move(port)) {}

// Writes bytes and waits until the port has taken them, in 100 ms steps so
// that a stop is honoured even while the plotter holds the line. A port that
// the plotter's XOFF has stopped may still look ready and then refuse the
// write with "try again": the bytes stay queued and are tried again a little
// later; any other write error ends the plot.
bool PlotDrv::Send(QSerialPort& port, const QByteArray& bytes) {
  if (port.write(bytes) != bytes.size()) return false;
  static const QString tryAgain = qt_error_string(EAGAIN);
  while (port.bytesToWrite() > 0) {
    if (PlotState == 2) return true;
    port.waitForBytesWritten(100);
    const QSerialPort::SerialPortError e = port.error();
    if (e == QSerialPort::NoError) continue;
    // Qt files it as a resource error.
    const bool held = (e == QSerialPort::ResourceError || e == QSerialPort::WriteError) &&
                      port.errorString() == tryAgain && port.isOpen();
    if (e != QSerialPort::TimeoutError && !held) return false;
    port.clearError();
    if (held) QThread::msleep(20);
  }
  return true;
}

void PlotDrv::run() {
  QSerialPort port;
  port.setPortName(PlotPortOverride.isEmpty() ? PlotPortName(CommPort) : PlotPortOverride);
  const PlotPortSettings s = MapPlotPortSettings(Parity, ByteSize, StopBits, XFlow);
  bool ok = port.open(QIODevice::ReadWrite);
  // The modem lines are set where the port has them; a pty has none.
  ok = ok && port.setBaudRate(BaudRate);
  ok = ok && (!s.parity || port.setParity(*s.parity));
  ok = ok && (!s.dataBits || port.setDataBits(*s.dataBits));
  ok = ok && (!s.stopBits || port.setStopBits(*s.stopBits));
  ok = ok && port.setFlowControl(s.flow);
  ok = ok && port.clear();
  std::string bytes;
  if (!ok) {
    emit PlotMessage(QString::fromUtf8("コミニュケーションポート初期化失敗"));
  } else if (!ReadRegularFile(file_, bytes)) {
    emit PlotMessage(QString::fromUtf8("テンポラリーフアイルが開けません"));
  } else {
    emit PlotImage(30);
    std::size_t at = 0;
    while (PlotState != 2 && at < bytes.size()) {
      std::size_t end = bytes.find('\n', at);
      const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
      if (end == std::string::npos) end = bytes.size();
      std::size_t stop = end;
      if (stop > at && bytes[stop - 1] == '\r') --stop;
      // The plotter takes lines ending in LF.
      QByteArray line(bytes.data() + at, qsizetype(stop - at));
      if (end < bytes.size()) line += '\n';
      at = next;
      if (!Send(port, line)) {
        emit PlotMessage(QString::fromUtf8("プロッターへ送信できません。"));
        break;
      }
    }
  }
  if (port.isOpen()) {
    if (PlotState == 2) port.clear(QSerialPort::Output);
    port.close();
  }
  PlotState = 0;
  emit PlotImage(6);
}

}  // namespace korvo
