/*
 * Holds the built-in Turkish interface texts and finds the text that stands for a key in a given
 * language. LangSection turns the language code into a settings section, and the stored text there
 * comes first; when there is none, the table row with the same key supplies the default. The rows
 * are written in UTF-8, and LangDefault hands out converted copies, which it builds on its first
 * call and keeps for the rest of the run. ReadLangText may store the default it falls back on,
 * while PeekLangText only looks, so the choice between them decides whether a read can change the
 * settings file.
 */
#include "settings/Language.h"

#include <vector>

#include "settings/SettingsTable.h"
#include "settings/text/Codec.h"
#include "settings/text/Text.h"

namespace pelorin {

// Clang-format would re-flow the long Turkish texts; keep one row per line.
// clang-format off
const LangText kLangTextRows[] = {
    {"Search", "Video Ara"},
    {"Favori", "Favoriler"},
    {"Player", "FLV Player"},
    {"Help", "Yardım"},
    {"Searchtext", "Aranacak Metin"},
    {"Preview", "Arama yaparken resimleride yükle"},
    {"innerpage", "Videoları dahili pencerede yürüt"},
    {"addfavorites", "Favorilere Ekle"},
    {"download", "İndir"},
    {"newversion", "Yeni Versiyonu indirmek için tıkla"},
    {"caption", "Başlık"},
    {"view", "İzlenme"},
    {"thumbnail", "Önizleme"},
    {"Search", "Video Ara"},
    {"browser", "Görüntüyü browserınızda açmak için tıklayın"},
    {"Viewvideo", "Video İzle"},
    {"favorites", "Favoriler"},
    {"Help", "Yardım"},
    {"Delete", "Sil"},
    {"Date", "Tarih"},
    {"Start", "Arama başlatıldı. Sonuçlar birazdan görüntülenecektir. Durdurmak için butona tekrar tıklayın."},
    {"Stop", "Arama Tamamlandı"},
    {"Find", "Bulunan: "},
    {"find", "Bulunan"},
    {"addfav", "Favori Listenize Eklendi"},
    {"downmes", "Video indirme birazdan başlayacaktır.Dosyalar FLV uzantılı kaydedilmelidir. DAha sonra programdan FLV player bölümünden yada kendi FLV playerınız ile izleyebilirsiniz"},
    {"onlyyoutube", "Sadece Youtube Videoları İndirilebilir"},
    {"LiveNode", "YouTube (canlı)"},
    {"livedownload", "YouTube (canlı) videoları indirilemez; izlemek için çift tıklayın."},
    {"apinokey", "YouTube API anahtarı yok. Anahtarı Ayarlar sayfasında girin (Google Cloud Console'dan, console.cloud.google.com, YouTube Data API v3) ya da ayar dosyasının [YOUTUBEAPI] bölümüne Key= olarak yazın: "},
    {"apikeyinvalid", "YouTube API anahtarı geçersiz."},
    {"apiquota", "YouTube API'nin günlük kotası doldu."},
    {"apierror", "YouTube API hatası "},
    {"apiunreachable", "YouTube API'ye ulaşılamadı: "},
    {"apiunreadable", "YouTube API'den anlaşılmayan yanıt."},
    {"demoother", "Demo sunucusunun adresinde demo sunucusu değil, başka bir program yanıt veriyor: "},
    {"Duration", "Süre"},
    {"Source", "Kaynak"},
    {"toolmissing", "Bu videoyu indirmek için yt-dlp programı gerekir, ama bulunamadı. Debian'da yt-dlp paketini kurun (apt install yt-dlp); YouTube için Debian'ınkinden daha yeni bir sürüm gerekebilir. Başka bir kopyayı pelorin.Ini dosyasının [DOWNLOAD] bölümüne Tool= olarak yazabilirsiniz."},
    {"cancel", "İptal"},
    {"Stopped", "Arama durduruldu"},
    {"Failed", "Arama hata ile bitti"},
    {"favexists", "Bu video Favori Listenizde zaten var"},
    {"favdelete", "Bu favori silinsin mi?"},
    {"nobrowser", "Varsayılan web tarayıcısı bulunamadı. Adresi kopyalayıp tarayıcınızda açabilirsiniz: "},
    {"AllLiveNode", "Tüm canlı kaynaklar"},
    {"alllivenokey", "YouTube (canlı) aranmadı: API anahtarı yok. "},
    {"dmerror", "Dailymotion hatası "},
    {"dmunreachable", "Dailymotion'a ulaşılamadı: "},
    {"dmunreadable", "Dailymotion'dan anlaşılmayan yanıt."},
    {"SettingsNode", "Ayarlar"},
    {"setkey", "API anahtarı"},
    {"setshow", "Göster"},
    {"settry", "Dene"},
    {"settrying", "Deneniyor..."},
    {"setkeyworks", "Anahtar çalışıyor."},
    {"setkeyhow", "Anahtar nasıl alınır?"},
    {"setkeysteps", "1. console.cloud.google.com adresinde Google hesabınızla bir proje oluşturun. 2. \"API'ler ve Hizmetler\" altında \"YouTube Data API v3\"ü etkinleştirin. 3. \"Kimlik bilgileri\" altında bir API anahtarı oluşturun. 4. Anahtarı buraya yapıştırın ve Dene'ye tıklayın."},
    {"setpages", "Sayfa sayısı (1-10)"},
    {"setaddresses", "Adresler"},
    {"setdefault", "Varsayılan"},
    {"setmaker", "Pelorin sunucusu"},
    {"setsite", "site"},
    {"sethost", "API adresi"},
    {"setembed", "oynatıcı"},
    {"setwatch", "video sayfası"},
    {"setloading", "Yükleme"},
    {"settimelimit", "Süre sınırı (saniye)"},
    {"setsizelimit", "Boyut sınırı (MiB)"},
    {"setdownloads", "İndirmeler"},
    {"setfolder", "Kayıt penceresinin açıldığı klasör (boş: İndirilenler)"},
    {"setnofolder", "Böyle bir klasör yok."},
    {"setalldemo", "Tüm adresleri demo sunucusuna çevir"},
    {"setreal", "Gerçek servisler"},
    {"badapihost", "Reddedildi: https:// ile başlayan bir adres olmalı (bu makinedeki bir sunucu için http://), yolu olmadan."},
    {"badembed", "Reddedildi: http:// ya da https:// ile başlayan bir adres olmalı."},
    {"badhostport", "Reddedildi: bir ana makine ya da ana makine:port olmalı (örneğin 127.0.0.1:8461)."},
    {"setneedkey", "YouTube (canlı) için bir API anahtarı gerekiyor."},
    {"setopenkey", "Anahtarı gir"},
    {"utf8converted", "Ayar dosyası UTF-8 olarak kaydedilmişti; 1254 kod sayfasına çevrildi: "},
    {"utf8failed", "Ayar dosyası UTF-8 olarak kaydedilmiş ama çevrilemedi: "},
    {"loopbackother", "Bu adresi başka bir kullanıcının programı dinliyor, bağlanılmadı: "},
    {"demoown", "Demo sunucusunun adresini başka bir program tutuyor; bu çalıştırmada programın kendi demo sunucusu kullanılıyor: "},
    {"demofailed", "Demo sunucusu başlatılamadı: "},
    // Why a host could not be reached, and a result page's host that was not.
    {"netrefused", "bağlantı reddedildi"},
    {"netunresolved", "sunucunun adı bulunamadı"},
    {"nettimeout", "süre sınırı içinde yanıt gelmedi"},
    {"netreset", "bağlantı koptu"},
    {"netcert", "sunucunun sertifikasında sorun var"},
    {"siteunreachable", "Sonuç sayfalarının sunucusuna ulaşılamadı: "},
    {"runsource", "Aranan kaynak: "},
    // PeerTube, the Internet Archive, the live filters and more results
    {"pterror", "PeerTube hatası "},
    {"ptunreachable", "PeerTube'a ulaşılamadı: "},
    {"ptunreadable", "PeerTube'dan anlaşılmayan yanıt."},
    {"iaerror", "Internet Archive hatası "},
    {"iaunreachable", "Internet Archive'e ulaşılamadı: "},
    {"iaunreadable", "Internet Archive'den anlaşılmayan yanıt."},
    {"channel", "Kanal"},
    {"published", "Yayın"},
    {"livesort", "Sıralama"},
    {"livedate", "Tarih"},
    {"liveduration", "Süre"},
    {"livesorts", "İlgi,İzlenme,Tarih"},
    {"livedates", "Her zaman,Son bir saat,Bugün,Bu hafta,Bu ay,Bu yıl"},
    {"livedurations", "Her süre,Kısa (4 dakikadan az),Orta (4-20 dakika),Uzun (20 dakikadan çok)"},
    {"moreresults", "Daha fazla sonuç"},
    // The desktop: the screensaver, notifications, the settings page's group.
    {"inhibitreason", "Bir video oynatılıyor"},
    {"notifydone", "İndirme bitti"},
    {"notifyfailed", "İndirme başarısız oldu"},
    {"notifynew", "Yeni videolar: %1"},
    {"notifymore", "ve %1 video daha"},
    {"setdesktop", "Masaüstü"},
    {"setappearance", "Görünüm"},
    {"setappsystem", "Sistemdeki gibi"},
    {"setapplight", "Açık"},
    {"setappdark", "Koyu"},
    {"setmediakeys", "Medya tuşları ve masaüstünün oynatıcı denetimleri"},
    {"setnotify", "Bildirimler (biten indirmeler, yeni videolar)"},
    // What screen readers say of the controls.
    {"a11ytree", "Gezinme"},
    {"a11ytreedesc", "Sayfalar ve arama kaynakları; oklar seçer"},
    {"a11ysearchdesc", "Aranacak metin; Enter arar, Escape durdurur"},
    {"a11ysearch", "Ara"},
    {"a11ysearchbuttondesc", "Aramayı başlatır"},
    {"a11ystop", "Durdur"},
    {"a11ystopdesc", "Aramayı durdurur"},
    {"a11yresults", "Sonuçlar"},
    {"a11yresultsdesc", "Her satır: başlık, süre, izlenme; Enter oynatır"},
    {"a11ymemo", "Açıklama"},
    {"a11ymemodesc", "Seçili sonucun açıklaması"},
    {"a11ylangdesc", "Arayüzün dilini değiştirir"},
    {"a11ypreviewdesc", "Sonuçların resimleri de yüklenir"},
    {"a11yinnerdesc", "Videolar program içindeki Video İzle sayfasında oynar"},
    {"a11yaddfavdesc", "Seçili sonucu favorilere ekler"},
    {"a11ydownloaddesc", "Seçili videoyu indirir"},
    {"a11yfavdesc", "Kaynağa göre gruplu favoriler; Enter oynatır, Delete siler"},
    {"a11ydeletedesc", "Seçili favoriyi siler"},
    {"a11ydrive", "Sürücü"},
    {"a11ydrivedesc", "Videoların aranacağı sürücü"},
    {"a11yfolder", "Klasör"},
    {"a11yfolderdesc", "Dosya listesinin gösterdiği klasör"},
    {"a11yfiles", "Video dosyaları"},
    {"a11yfilesdesc", "Enter ya da çift tıklama dosyayı oynatır"},
    {"a11ysettingsdesc", "Ayarlar; her değişiklik hemen kaydedilir"},
    {"a11yminimize", "Küçült"},
    {"a11ymaximize", "Büyüt"},
    {"a11yclose", "Kapat"},
    {"a11yplayer", "Video oynatıcı"},
    {"a11yvolume", "Ses düzeyi"},
    {"a11yplayerdesc", "Boşluk oynatır ya da duraklatır, oklar ileri geri sarar"},
    // The downloads' settings.
    {"settool", "İndirme programı"},
    {"setparallel", "Aynı anda indirme (1-5)"},
    {"settoolversion", "Sürümü: "},
    {"settoolold", "Bu sürüm bir yıldan eski: siteler daha yenisini isteyebilir."},
    {"settoolmissing", "İndirme programı bulunamadı."},
};
// The span takes its length from the array, so a new row is found by LangDefault with no count to
// update. Where a key stands twice, as "Search" and "Help" do, the lookup takes the first row:
// changing only the second one has no effect on what LangDefault returns.
const std::span<const LangText> kLangTexts = kLangTextRows;
// clang-format on

std::string LangDefault(std::string_view key) {
    // Converted once: a search reads a count text, with its default, for
    // every page.
    static const std::vector<std::string> defaults = [] {
        // One slot per row, filled by index, so that defaults[i] belongs to kLangTexts[i]. The
        // search below relies on this pairing: leaving out or reordering rows here would give a
        // key the text of another. The language runs this initialiser once, even when several
        // threads make the first call together, and afterwards the vector is only read.
        std::vector<std::string> converted(kLangTexts.size());
        for (size_t i = 0; i < kLangTexts.size(); ++i) {
            // Lets the table stay readable UTF-8 in the source while callers get code page 1254. A
            // caller must therefore not treat the result as UTF-8 or convert it a second time.
            converted[i] = codec::T(kLangTexts[i].turkishUtf8);
        }
        // If a conversion throws, the static counts as not yet initialised and the next call
        // builds the whole list again, so a half-filled list is never seen.
        return converted;
    }();
    // Exact letter case: "Find" and "find" have different defaults.
    for (size_t i = 0; i < kLangTexts.size(); ++i) {
        // Scans from the top and stops at the first match. Counting rows from 0, "Find" stops at
        // row 22 and gives the text with a colon and a blank at its end, "find" goes on to row 23
        // and gives the bare word, and "Search" stops at row 0 without reaching its second row at
        // 13. The text is returned as a copy, so a caller may append to it without touching the
        // shared list.
        if (kLangTexts[i].key == key) return defaults[i];
    }
    // A misspelt key ends here without an error and shows up as an empty text, so a new key needs
    // its row in the table before it is used.
    return {};
}

// The code is only compared and never copied into the name, so there are just two possible
// results: "eng" and "ENG" give "LENG", while "TR", "DE" and an empty code all give "LTR". A
// further language needs a branch of its own here; until then its code reads the Turkish section.
std::string LangSection(std::string_view langCode) {
    return EqualsNoCase(langCode, "ENG") ? "LENG" : "LTR";
}

// Suits places that must leave the settings file as it is, such as the wording of a network
// failure. The result is empty only when there is neither a stored text nor a table row for the
// key.
std::string PeekLangText(const IniFile& ini, std::string_view langCode, std::string_view key) {
    std::string text = ini.Lookup(LangSection(langCode), key);
    // A stored but empty text counts as missing, so a text cannot be blanked out through the
    // settings file. The table has Turkish only: with "ENG", a key that section "LENG" lacks is
    // shown in Turkish.
    return text.empty() ? LangDefault(key) : text;
}

// The default is worked out before the call, even when the entry is already stored, so each read
// costs a scan of the table. With "ENG" it is still the Turkish text that is offered as the
// default for section "LENG".
std::string ReadLangText(const IniFile& ini, std::string_view langCode, std::string_view key) {
    return ini.ReadOrStoreDefault(LangSection(langCode), key, LangDefault(key));
}

// The value is not checked here against the known codes. LangSection does the narrowing, so pass
// the result to it instead of building a section name from it.
std::string ReadLangCode(const IniFile& ini) {
    const Setting& row = SettingRow("LANG", "LANGUAGE");
    // Section, key and fallback come from one row of the settings table, so a change of the
    // default language belongs there and not here.
    return ini.ReadOrStoreDefault(row.section, row.key, row.fallback);
}

}  // namespace pelorin
