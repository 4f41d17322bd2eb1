#include "app/WindowStyle.h"

namespace pelorin {

QString WindowStyle() {
    return QStringLiteral(R"CSS(
#fMain { background: #EEF2DC; }
#AdvToolBarPager1 {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #849C45, stop:1 #5B7029);
    border-bottom: 1px solid #45561F;
}
#AdvToolBarPager1 #Caption { color: #FFFFFF; font-weight: bold; font-size: 10pt; }
#AdvToolBarPager1 QToolButton { border: none; background: transparent; }
#AdvToolBarPager1 QToolButton:hover { background: rgba(255, 255, 255, 40); }
#AdvToolBarPager1 QToolButton#CloseButton:hover { background: #C8442A; }
#LeftColumn QTreeWidget {
    background: #F6F8EA; border: 1px solid #B1C08C; border-radius: 3px; padding: 3px 2px;
    color: #262E14;
}
#LeftColumn QTreeWidget:focus { border: 1px solid #45561F; }
#lblUpdate { color: #D0021B; font-weight: bold; padding: 2px; }
#Label4 { color: #1F4FB4; font-weight: bold; text-decoration: underline; padding: 3px; }
#Label1 { color: #34421A; font-weight: bold; }
QLineEdit#Edit1 {
    background: #FFFFFF; border: 1px solid #A3B46F; border-radius: 3px; padding: 3px 5px;
    selection-background-color: #6F863A;
}
QLineEdit#Edit1:focus { border: 1px solid #5B7029; }
QToolButton#btnara, QToolButton#btndurdur {
    border: 1px solid transparent; border-radius: 3px; background: transparent;
}
QToolButton#btnara:focus, QToolButton#btndurdur:focus {
    border: 1px solid #45561F; background: rgba(111, 134, 58, 40);
}
QCheckBox { color: #262E14; border: 1px solid transparent; border-radius: 3px; padding: 1px 3px; }
QCheckBox:focus { border: 1px solid #45561F; }
QPushButton {
    color: #262E14; padding: 4px 10px; border: 1px solid #A3B46F; border-radius: 3px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FAFBF2, stop:1 #DCE4B8);
}
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #E6ECCB); }
QPushButton:pressed { background: #CCD7A0; }
QPushButton:focus { border: 2px solid #45561F; padding: 3px 9px; }
#cxlist { border: 1px solid #B1C08C; }
#cxlist:focus, #cxFav:focus, #cxDBMemo1:focus, #Path1:focus, #File1:focus {
    border: 1px solid #45561F;
}
#cxlist QHeaderView { background: #B1C08C; }
#cxDBMemo1 { border: 1px solid #B1C08C; }
#cxFav, #Path1, #File1 { border: 1px solid #B1C08C; }
#Path1, #File1 { selection-background-color: #6F863A; selection-color: #FFFFFF; }
#Status1 {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E6ECCB, stop:1 #D3DCAB);
    border-top: 1px solid #B1C08C; min-height: 22px; max-height: 22px;
}
#Status1 QLabel { color: #34421A; padding: 0 6px; border-right: 1px solid #B1C08C; }
)CSS");
}

}  // namespace pelorin
