// The player shows the title it was given and "plays" a clip drawn in the
// page: a landscape in the video's own colours, moving, with a control bar.
// Only a number (the hue) reaches the script, never the address's text.
#include "demo/MakerPages.h"
#include "demo/Text.h"

namespace pelorin::demo {
namespace {

// The 4/3 box matches the 440 x 330 canvas, so scaling does not distort the drawing. The title is
// cut after two lines: 2.6em is twice the line height of 1.3.
constexpr std::string_view kStyle = R"(
body{background:#1d2113;color:#eef3d6;font-size:12px}
.wrap{padding:8px}
h1{font-size:14px;margin:2px 0 6px;color:#fff;line-height:1.3;max-height:2.6em;overflow:hidden}
.screen{width:100%;max-width:640px;aspect-ratio:4/3;background:#000;border:1px solid #4a5e17}
canvas{width:100%;height:100%;display:block}
.meta{color:#b1c08c;margin-top:6px}.meta b{color:#e9efce}
.desc{color:#d8dfbf;margin:6px 0 0;max-height:4.2em;overflow:hidden}
)";

// A 12-second loop in which each frame is worked out from the elapsed time alone, so a late or
// dropped frame does no harm. At 15 seconds s is 3 and p is 0.25: the bar is a quarter full and
// the clock shows 0:03. HUE is not a script variable but a mark that Script replaces with a
// number, so those three capitals must not appear here for any other purpose.
constexpr std::string_view kScript = R"JS(
(function () {
  var c = document.getElementById('clip'), g = c.getContext('2d');
  var W = c.width, H = c.height, L = 12, t0 = performance.now();
  function hsl(h, s, l) { return 'hsl(' + ((h % 360) + 360) % 360 + ',' + s + '%,' + l + '%)'; }
  function hills(y, amp, freq, off, col) {
    g.fillStyle = col; g.beginPath(); g.moveTo(0, H);
    for (var x = 0; x <= W; x += 4) g.lineTo(x, y + amp * Math.sin((x + off) * freq));
    g.lineTo(W, H); g.closePath(); g.fill();
  }
  function clock(s) { s = Math.floor(s); return '0:' + (s < 10 ? '0' : '') + s; }
  function frame(now) {
    var s = ((now - t0) / 1000) % L, p = s / L;
    var sky = g.createLinearGradient(0, 0, 0, H);
    sky.addColorStop(0, hsl(HUE, 70, 80)); sky.addColorStop(1, hsl(HUE + 25, 75, 55));
    g.fillStyle = sky; g.fillRect(0, 0, W, H);
    g.fillStyle = 'hsl(48,100%,86%)'; g.beginPath();
    g.arc(W * (0.2 + 0.6 * p), H * (0.38 - 0.2 * Math.sin(p * Math.PI)), H * 0.09, 0, 7); g.fill();
    g.fillStyle = 'rgba(255,255,255,0.85)';
    for (var i = 0; i < 3; i++) {
      var cx = ((i * W / 3 + s * 15 * (i + 1)) % (W + 120)) - 60, cy = H * (0.12 + 0.09 * i);
      g.beginPath(); g.arc(cx, cy, 14, 0, 7); g.arc(cx + 16, cy - 6, 18, 0, 7);
      g.arc(cx + 34, cy, 13, 0, 7); g.fill();
    }
    hills(H * 0.62, 14, 0.012, s * 20, hsl(HUE + 150, 45, 45));
    hills(H * 0.76, 10, 0.02, s * 45, hsl(HUE + 190, 55, 30));
    var bx = (s * 45) % (W + 40) - 20, by = H * 0.3 + 6 * Math.sin(s * 3), w = 5 * Math.sin(s * 12);
    g.strokeStyle = '#333'; g.lineWidth = 2; g.beginPath();
    g.moveTo(bx - 9, by - w); g.lineTo(bx, by); g.lineTo(bx + 9, by - w); g.stroke();
    g.fillStyle = 'rgba(0,0,0,0.6)'; g.fillRect(0, H - 28, W, 28);
    g.fillStyle = '#fff'; g.fillRect(12, H - 20, 4, 12); g.fillRect(20, H - 20, 4, 12);
    g.fillStyle = 'rgba(255,255,255,0.3)'; g.fillRect(36, H - 16, W - 124, 4);
    g.fillStyle = '#e8303a'; g.fillRect(36, H - 16, (W - 124) * p, 4);
    g.beginPath(); g.arc(36 + (W - 124) * p, H - 14, 5, 0, 7); g.fill();
    g.fillStyle = '#fff'; g.font = '11px Tahoma, sans-serif';
    g.fillText(clock(s) + ' / ' + clock(L), W - 78, H - 10);
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
})();
)JS";

// The same id gives the same hue, a whole number from 0 to 359. With 200, "HUE + 25" becomes "200
// + 25"; sums of 360 and more are left to the script's hsl, which wraps them.
std::string Script(std::string_view id) {
    std::string script(kScript);
    const std::string hue = std::to_string(Mix64(Fnv1a(id)) % 360);
    // Every mark is replaced, not just the first. The search goes on from the digits just written,
    // which cannot contain the mark, so the loop ends.
    for (auto at = script.find("HUE"); at != std::string::npos; at = script.find("HUE", at))
        script.replace(at, 3, hue);
    return script;
}

}  // namespace

// video may be null, for an id without a catalogue entry: the view count and description are then
// left out and the clip still plays, since it needs only the id. Text placed in the body passes
// through HtmlEscape first, so that markup characters in it show as text.
std::string PlayerPage(std::string_view id, std::string_view source, std::string_view caption,
                       const Video* video, std::string_view fileAddress) {
    // The script finds the canvas by the id "clip" and reads its width and height as the drawing
    // area, so these attributes set the resolution and the style only the size on screen.
    std::string body = "<div class=\"wrap\">\n<h1 id=\"caption\">" + HtmlEscape(caption) +
                       "</h1>\n<div class=\"screen\"><canvas id=\"clip\" width=\"440\" "
                       "height=\"330\"></canvas></div>\n";
    // The browser engine cannot play the FLV file, so the element stays hidden.
    if (!fileAddress.empty()) {
        // preload="none" asks the browser not to fetch the file on its own; the element merely
        // carries the address in the page.
        body += "<video hidden preload=\"none\"><source src=\"" + HtmlEscape(fileAddress) +
                "\" type=\"video/x-flv\"></video>\n";
    }
    body += "<div class=\"meta\">Kaynak: <b id=\"source\">" + HtmlEscape(source) +
            "</b> &middot; Video: <b id=\"video\">" + HtmlEscape(id) + "</b>";
    if (video) body += " &middot; " + WithThousands(video->views) + " izlenme";
    body += "</div>\n";
    if (video) body += "<p class=\"desc\">" + HtmlEscape(video->description) + "</p>\n";
    // The script comes after the canvas because it runs as soon as it is parsed and looks the
    // element up at once.
    body += "</div>\n<script>" + Script(id) + "</script>";
    // The fallback name applies to this argument only: with an empty caption the h1 above stays
    // empty.
    return PelorinPage(std::string(caption.empty() ? "Pelorin Player" : caption), body, kStyle);
}

}  // namespace pelorin::demo
