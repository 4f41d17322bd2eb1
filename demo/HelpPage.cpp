/*
 * Supplies the program's help text as one fixed Turkish page, which PelorinPage surrounds with the
 * head, the style sheet and the closing tags.
 */
#include "demo/MakerPages.h"

namespace pelorin::demo {

// RegisterMakerSite passes this function as a plain pointer for /Pelorin/Help.asp and calls it for
// each request. It therefore has to keep its empty parameter list and its std::string result.
std::string HelpPage() {
    // The title is escaped by PelorinPage, but the body goes out as written, so a literal "<" or
    // "&" in the text has to be typed as an entity, as in the "&middot;" of the last line. The raw
    // string ends at the first closing parenthesis directly followed by a double quote;
    // parentheses in the prose are fine as long as no quote comes right after them. The classes
    // band, page, card and foot get their look from the site style in MakerPages.cpp, so renaming
    // one there changes this page too. With no third argument, no extra style is added.
    return PelorinPage("Pelorin Yardım", R"(<div class="band"><h1>Pelorin Yardım</h1>
<p>Programın bütün bölümleri kısaca</p></div>
<div class="page">
<div class="card"><h2>Video aramak</h2>
Soldaki ağaçtan bir kaynak seçin: <b>Youtube</b>, <b>Google</b> ya da
<b>Milliyet</b>. Arama kutusuna aradığınız kelimeleri yazıp Enter tuşuna basın ya
da büyüteç resmine tıklayın. Sonuçlar geldikçe listeye eklenir ve izlenme sayısına
göre, en çok izlenen en üstte olacak şekilde sıralanır. Aramayı yarıda kesmek için
arama sürerken beliren durdurma resmine tıklayın. Alttaki durum çubuğu bulunan
sonuç sayısını gösterir.</div>
<div class="card"><h2>Kaynaklar</h2>
<b>Youtube</b> sonuçlarında süre, açıklama, etiketler ve izlenme sayısı bulunur.
<b>Google</b> Video ve <b>Milliyet</b> sonuçlarında başlık ve açıklama gelir;
izlenme sayıları bu sitelerde verilmediği için 0 görünür. Bir kelimeyi aynı anda
yalnız seçili kaynakta ararsınız; kaynağı değiştirip aramayı tekrarlayabilirsiniz.</div>
<div class="card"><h2>Küçük resimler</h2>
Youtube seçiliyken arama kutusunun altında <b>Arama yaparken Resimde yükle</b>
seçeneği görünür. İşaretlerseniz her sonucun yanında videonun küçük resmi de
gösterilir. Resimler tek tek yüklendiği için arama bir miktar yavaşlar; hızlı bir
arama için seçeneği kapalı bırakın.</div>
<div class="card"><h2>Video izlemek</h2>
Bir sonuca çift tıklayın. Video, ekranın sağ üstünde açılan küçük tarayıcı
penceresinde oynar. <b>Videoları dahili pencerede yürüt</b> seçeneği
işaretliyse video programın içindeki <b>Video İzle</b> sekmesinde açılır. Sekmenin
altındaki bağlantıyla aynı sayfayı kendi tarayıcınızda da açabilirsiniz. Seçili
sonucun açıklaması listenin altındaki kutuda okunur.</div>
<div class="card"><h2>Favoriler</h2>
Beğendiğiniz bir sonucu seçip <b>Favorilere Ekle</b> düğmesine basın. Favoriler
ağaçtaki <b>Favoriler</b> bölümünde kaynağa göre gruplanmış olarak, ekleme tarihi ve
küçük resmiyle listelenir. Bir favoriye çift tıklayınca oynar; <b>Sil</b> düğmesi
seçili favoriyi listeden kaldırır. Favoriler programın klasöründeki veritabanında
saklanır, program kapansa da kaybolmaz.</div>
<div class="card"><h2>Video indirmek</h2>
Yalnız Youtube videoları indirilebilir. Bir sonucu seçip <b>İndir</b> düğmesine
(favorilerde <b>Video İndir</b>) basın. Kısa bir bilgi mesajından sonra kaydetme
penceresi açılır; dosyayı <b>.flv</b> uzantısıyla kaydedin. Google ve Milliyet
sonuçları için program sizi uyarır.</div>
<div class="card"><h2>FLV Player</h2>
Ağaçtaki <b>FLV Player</b> bölümünde sürücüyü ve klasörü seçin; klasördeki FLV
dosyaları listelenir. Bir dosyaya çift tıklayınca program içindeki oynatıcıda
açılır. İndirdiğiniz videoları burada ya da herhangi bir FLV oynatıcısıyla
izleyebilirsiniz.</div>
<div class="card"><h2>Dil</h2>
Pencerenin üstündeki dil düğmeleriyle arayüzü <b>Türkçe</b> ya da
<b>English</b> yapabilirsiniz. Seçiminiz ayar dosyasına yazılır ve program bir
sonraki açılışta aynı dille başlar. Bütün yazılar ayar dosyasından değiştirilebilir.</div>
</div>
<div class="foot">Pelorin 2.0 &middot; Sorularınız için ana sayfamızı ziyaret edin.</div>)");
}

}  // namespace pelorin::demo
