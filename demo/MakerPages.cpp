/*
 * Produces the maker site's pages as complete strings, along with a small sample download. Most
 * pages pass a title and a body to PelorinPage, which adds the shared style and the surrounding
 * HTML; the picture page writes its own minimal HTML instead. Nothing is kept between calls, so a
 * page depends only on its arguments. Text that comes from a caller is escaped where it is put
 * into the markup.
 */
#include "demo/MakerPages.h"

#include "demo/Text.h"

namespace pelorin::demo {
namespace {

// HelpPage uses these class names as well, so a change here reaches beyond this file.
constexpr std::string_view kSiteStyle = R"(
body{margin:0;font-family:Tahoma,Verdana,sans-serif;font-size:13px;color:#2f3a12;background:#f2f5e2}
a{color:#56711b}
.band{background:linear-gradient(#b1c08c,#93a668);color:#fff;padding:14px 20px;text-shadow:0 1px 0 #6b7d3d}
.band h1{margin:0;font-size:22px;letter-spacing:1px}.band p{margin:2px 0 0;font-size:12px}
.page{padding:14px 20px;max-width:760px}
.card{background:#e9efce;border:1px solid #c9d4a4;border-radius:6px;padding:10px 14px;margin:0 0 12px}
.card h2{margin:0 0 6px;font-size:15px;color:#4a5e17}
.foot{color:#8a9566;font-size:11px;padding:8px 20px}
)";

}  // namespace

// Only title is escaped here. The body and extraStyle are copied as they are, which lets callers
// pass markup but leaves them to escape any value they insert.
std::string PelorinPage(std::string_view title, std::string_view body,
                        std::string_view extraStyle) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"tr\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<title>" + HtmlEscape(title) + "</title>\n<style>";
    out += kSiteStyle;
    // Comes after the site style so that a rule with the same selector wins: AdPage's body rule
    // turns the 13px text into 11px this way.
    out += extraStyle;
    out += "</style>\n</head>\n<body>\n";
    out += body;
    return out + "\n</body>\n</html>\n";
}

std::string HomePage() {
    return PelorinPage("Pelorin", R"(<div class="band"><h1>Pelorin 2.0</h1>
<p>YouTube, Google Video ve Milliyet videolarında tek yerden arama</p></div>
<div class="page">
<div class="card"><h2>Hoş geldiniz!</h2>
Pelorin ile aradığınız videoyu üç ayrı sitede birden bulabilir, sonuçları izlenme
sayısına göre sıralanmış olarak görebilir, beğendiklerinizi favorilerinize
ekleyebilirsiniz.</div>
<div class="card"><h2>Nasıl başlarım?</h2>
Soldaki ağaçtan bir kaynak seçin, arama kutusuna bir kelime yazın (örneğin
<b>kedi</b>) ve Enter tuşuna basın. Bir sonuca çift tıkladığınızda video burada
ya da küçük tarayıcı penceresinde oynar.</div>
<div class="card"><h2>Bu sürümde yeni</h2>
<ul style="margin:4px 0 0 18px;padding:0">
<li>Arama sırasında küçük resimler</li>
<li>Favorilerde kaynağa göre gruplama</li>
<li>YouTube videolarını FLV olarak indirme</li>
<li>Türkçe ve İngilizce arayüz</li></ul></div>
</div>
<div class="foot">Pelorin &copy; 2008 &middot; Bu sayfa yerel tanıtım sunucusundan gelmektedir.</div>)");
}

std::string AdPage() {
    constexpr std::string_view style = R"(
body{font-size:11px;background:#e9efce}
.ad{margin:6px;padding:8px;background:#f2f5e2;border:1px solid #b1c08c;border-radius:6px}
.ad h3{margin:0 0 4px;font-size:12px;color:#4a5e17}
.ad .big{font-size:18px;font-weight:bold;color:#c0392b}
)";
    // The link opens a new window, so the home page doesn't replace this panel.
    return PelorinPage("Pelorin", R"(<div class="ad"><h3>Pelorin 2.0</h3>
Üç sitede birden video arayın, favorilerinizi saklayın.</div>
<div class="ad"><h3>İpucu</h3>
Bir sonuca çift tıklayın: video hemen oynamaya başlar.</div>
<div class="ad"><h3>Video indirin</h3>
YouTube videolarını <span class="big">FLV</span> olarak kaydedin ve FLV Player ile izleyin.</div>
<div class="ad"><h3>Arkadaşınıza önerin</h3>
<a href="/" target="_blank">Pelorin ana sayfası</a></div>)",
                       style);
}

// Player answers with this page whenever the query doesn't start with "ID=".
std::string PlayerWelcomePage() {
    return PelorinPage("Pelorin FLV Player", R"(<div class="band"><h1>FLV Player</h1>
<p>Bilgisayarınızdaki FLV videolarını izleyin</p></div>
<div class="page"><div class="card"><h2>Hoş geldiniz</h2>
Soldaki listeden bir sürücü ve klasör seçin, ardından oynatmak istediğiniz
<b>.FLV</b> dosyasına çift tıklayın. Pelorin ile indirdiğiniz YouTube videoları
da burada oynatılabilir.</div></div>)");
}

std::string PicturePage(std::string_view address) {
    // Built without PelorinPage, whose style sheet has no use here; zero margin and hidden
    // overflow leave just the 120 x 90 picture. The address is escaped because it sits inside a
    // quoted attribute.
    return "<html><body style=\"margin:0;overflow:hidden\"><img src=\"" + HtmlEscape(address) +
           "\" style=\"width:120px;height:90px;display:block\"></body></html>";
}

std::string WatchPage(std::string_view id) {
    // The id is escaped before it joins the body, since PelorinPage won't do it; NotFoundPage
    // treats its path the same way.
    return PelorinPage("YouTube", "<div class=\"page\"><div class=\"card\">Video <b>" +
                                      HtmlEscape(id) + "</b> hazırlanıyor&hellip;</div></div>");
}

std::string NotFoundPage(std::string_view path) {
    return PelorinPage("404", "<div class=\"page\"><div class=\"card\"><h2>Sayfa bulunamadı</h2>" +
                                  HtmlEscape(path) + "</div></div>");
}

std::string SetupProgram() {
    std::string bytes = "MZ";
    // Pads the two letters with 62 zero bytes to 64, the size of a DOS header, before the text is
    // added. The file has the signature of a program but holds no code to run.
    bytes.resize(64, '\0');
    bytes += "Pelorin 2.0 kurulum programi (tanitim sunucusunun ornek dosyasi).\r\n";
    return bytes;
}

}  // namespace pelorin::demo
