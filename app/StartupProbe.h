#pragma once
// For the start-up benchmark: when PELORIN_PRINT_STARTUP is set, the first
// paint of the watched window prints one line to stderr,
//   pelorin-startup: shown-epoch-ms=<wall clock> since-main-ms=<elapsed>
// and the program then goes on as usual. Without the variable it is silent.
#include <QElapsedTimer>
#include <QObject>

class QWidget;

namespace pelorin {

class StartupProbe : public QObject {
  public:
    StartupProbe();
    void Watch(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QElapsedTimer sinceMain_;
    bool enabled_;
};

}  // namespace pelorin
