#pragma once
// The program as its start builds it: the main window `fMain`, which builds
// its pages, its session and the mini browser window. Closing the main
// window ends the event loop, once no handler waits inside it any more.
#include <QObject>
#include <QTimer>
#include <memory>

#include "app/ProgramSeams.h"

namespace pelorin {

class TfMain;

class Program : public QObject {
    Q_OBJECT
  public:
    explicit Program(const ProgramSeams& seams);
    ~Program() override;

    TfMain& fMain() const { return *fMain_; }

  private:
    void MainClosed();
    void QuitWhenUnwound();

    std::unique_ptr<TfMain> fMain_;
    QTimer quit_;
};

}  // namespace pelorin
