#pragma once
// The program as its start builds it: its files where the layout puts them
// (made from the defaults when missing), the demo server when the settings
// need it and none runs, the search session, and the main window `fMain`
// that shows it, which builds its pages and the mini browser window. Closing
// the main window ends the event loop, once no handler waits inside it any
// more.
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <set>
#include <string>

#include "app/ProgramSeams.h"
#include "desktop/Appearance.h"

namespace pelorin {

class DemoServerChild;
class DesktopServices;
class Dialogs;
class ScopedRunRoute;
class SearchSession;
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
    // The program on the desktop: media controls, screensaver, one window,
    // notifications (Notices() for the parts that tell of news), the look.
    DesktopServices& Desktop() const { return *desktop_; }

  signals:
    // A file or an address to play, from a later start or the desktop's
    // media controls; the window is in front already and plays it next.
    void openRequested(const QString& what);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void MainClosed();
    void QuitWhenUnwound();
    void StartDesktop(const ProgramSeams& seams);
    void Open(const QString& what);  // as `pelorin FILE|ADDRESS` does
    void ApplyLook(Look look);

    // Goes after the window: the window's work may still ask it for pages.
    std::unique_ptr<DemoServerChild> demo_;
    // This run's connections for the demo address go to demo_ (when that
    // listens elsewhere); cleared after the window has gone.
    std::unique_ptr<ScopedRunRoute> route_;
    Dialogs& dialogs_;
    QString shownError_;  // said once the window is shown
    // Goes after the window, whose grids and pages show it.
    std::unique_ptr<SearchSession> session_;
    std::unique_ptr<TfMain> fMain_;
    // Goes first: it looks at the window's player.
    std::unique_ptr<DesktopServices> desktop_;
    // The followed channels' videos told to the desktop as new (source, id).
    std::set<std::string> told_;
    QTimer quit_;
};

}  // namespace pelorin
