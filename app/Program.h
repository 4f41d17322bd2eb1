#pragma once
// The program as its start builds it: its files where the layout puts them
// (made from the defaults when missing), the demo server when the settings
// need it and none runs, and the main window `fMain`, which builds its pages,
// its session and the mini browser window. Closing the main window ends the
// event loop, once no handler waits inside it any more.
#include <QObject>
#include <QTimer>
#include <memory>

#include "app/ProgramSeams.h"

namespace pelorin {

class DemoServerChild;
class TfMain;

class Program : public QObject {
    Q_OBJECT
  public:
    explicit Program(const ProgramSeams& seams);
    ~Program() override;

    TfMain& fMain() const { return *fMain_; }
    // The demo server the program started as its child; null when it
    // started none.
    const DemoServerChild* DemoServer() const { return demo_.get(); }

  private:
    void MainClosed();
    void QuitWhenUnwound();

    // Goes after the window: the window's work may still ask it for pages.
    std::unique_ptr<DemoServerChild> demo_;
    std::unique_ptr<TfMain> fMain_;
    QTimer quit_;
};

}  // namespace pelorin
