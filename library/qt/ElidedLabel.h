#pragma once
// A one-line label that asks for no width of its own: a text too long for
// the room it is given is cut with "…", by default in the middle (the start
// and the end, a file's extension, stay), and the whole text is then its
// tooltip, as plain text. So no text shown in it can widen the window.
#include <QLabel>

namespace pelorin {

class ElidedLabel : public QLabel {
  public:
    explicit ElidedLabel(QWidget* parent, Qt::TextElideMode mode = Qt::ElideMiddle);

    void SetFullText(const QString& text);
    QString FullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Elide();

    Qt::TextElideMode mode_;
    QString full_;
};

}  // namespace pelorin
