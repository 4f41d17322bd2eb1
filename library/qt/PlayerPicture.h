#pragma once
// The player's picture: frames drawn at the widget's own size by the media
// engine into a buffer here, painted as they are on black. Painting them in
// the widget, not in a native window of the engine's, lets the player work
// on any platform, off screen included.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

namespace pelorin {

class PlayerPicture : public QWidget {
  public:
    explicit PlayerPicture(QWidget* parent);

    // The pixels for the next frame at the widget's size in device pixels,
    // 32-bit RGB, lines and start aligned to 64 bytes.
    QImage& Canvas();
    // A new frame is in the canvas.
    void Drawn();
    // Black, until the next frame; the canvas goes.
    void Clear();
    // New frames painted since the widget was made.
    int FramesPainted() const { return painted_; }

    std::function<void()> onDoubleClick;
    std::function<void()> onResized;  // the canvas is to be drawn again

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

  private:
    struct FreeAligned {
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t, FreeAligned> pixels_;
    QImage canvas_;
    bool blank_ = true;
    bool fresh_ = false;  // a frame drawn but not painted yet
    int painted_ = 0;
};

}  // namespace pelorin
