#pragma once
// The plot sender: a worker thread that copies a plot file to the plotter's
// serial port line by line while the user goes on working. PlotState is all
// it shares with the user-interface thread; its image changes and messages
// reach that thread queued.

#include <QSerialPort>
#include <QString>
#include <QThread>

#include <atomic>
#include <optional>
#include <string>

namespace korvo {

// 0 idle, 1 sending (from the readiness answer until the sender has ended),
// 2 stop asked.
extern std::atomic<int> PlotState;

// The device of CommPort n: /dev/ttyS<n-1>, or /dev/ttyUSB<n-1> when only
// that one exists.
QString PlotPortName(int commPort);
// A test seam: when set, the sender opens this device.
extern QString PlotPortOverride;

// The port settings of the PLOTTER section in QSerialPort's terms; a value
// without a mapping keeps the port's own (nothing).
struct PlotPortSettings {
  std::optional<QSerialPort::Parity> parity;
  std::optional<QSerialPort::DataBits> dataBits;
  std::optional<QSerialPort::StopBits> stopBits;
  QSerialPort::FlowControl flow;
};
PlotPortSettings MapPlotPortSettings(int parity, int byteSize, int stopBits, int xFlow);

class PlotDrv final : public QThread {
  Q_OBJECT
 public:
  // Sends file to port; PlotState must already be 1.
  PlotDrv(std::string file, QString port, QObject* parent = nullptr);

 signals:
  // The image of the tool strip's plot item (30 while sending, 6 otherwise).
  void PlotImage(int image);
  // A failure to show.
  void PlotMessage(QString text);

 protected:
  void run() override;

 private:
  bool Send(QSerialPort& port, const QByteArray& bytes);
  std::string file_;
  QString port_;
};

}  // namespace korvo
