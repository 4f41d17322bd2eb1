/*
 * Supplies the captions and messages of the library's pages, letting the settings file override a
 * built-in table. LibraryText asks the language's section first and turns to LibraryDefault when
 * that yields nothing; LibraryDefault scans the table and converts the match from UTF-8.
 */
#include "library/LibraryTexts.h"

#include "settings/Codec.h"
#include "settings/IniFile.h"

namespace pelorin {

// The size is also part of the header's declaration, so a new entry means raising the count in
// both places. Keys must stay unique, because the scan stops at the first match and a later
// duplicate would never be seen.
const std::array<LangText, 47> kLibraryTexts = {{
    {"libdamaged", "Kitaplık dosyası bozuktu; kenara alındı, yenisi açıldı:"},
    {"liblocked",
     "Kitaplık başka bir program tarafından kullanılıyor; geçmiş, izleme listesi ve abonelikler bu "
     "oturumda yok:"},
    {"libunreadable",
     "Kitaplık dosyası okunamıyor; geçmiş, izleme listesi ve abonelikler bu oturumda yok:"},
    {"libnewer",
     "Kitaplık dosyası daha yeni bir sürümden; geçmiş, izleme listesi ve abonelikler bu oturumda "
     "yok:"},
    {"libHistory", "Geçmiş"},
    {"libQueue", "İzleme listesi"},
    {"libSubscriptions", "Abonelikler"},
    {"libfilter", "Süz"},
    {"libclearhistory", "Geçmişi temizle"},
    {"libpausehistory", "Geçmişi duraklat"},
    {"libaskdelete", "Seçili kayıt silinsin mi?"},
    {"libaskclear", "Tüm geçmiş silinsin mi?"},
    {"libaddqueue", "Listeye ekle"},
    {"libplay", "Oynat"},
    {"libremove", "Çıkar"},
    {"libmoveup", "Yukarı"},
    {"libmovedown", "Aşağı"},
    {"libplayon", "Video bitince sıradakini oynat"},
    {"libprevious", "Önceki"},
    {"libnext", "Sonraki"},
    {"libresumeat", "Kaldığı yerden:"},
    {"libfromstart", "Baştan"},
    {"libfollow", "Kanala abone ol"},
    {"librefresh", "Yenile"},
    {"libmarkseen", "Tümünü görüldü say"},
    {"libimport", "İçe aktar"},
    {"libexport", "Dışa aktar"},
    {"libchannels", "Kanallar"},
    {"libunfollow", "Sil"},
    {"libchannel", "Kanal"},
    {"libpublished", "Yayın"},
    {"libwatched", "İzlenme tarihi"},
    {"libposition", "Kalınan yer"},
    {"libtitle", "Başlık"},
    {"libsource", "Kaynak"},
    {"libnew", "Yeni"},
    {"libimported", "İçe aktarılan kanal:"},
    {"libexported", "Dışa aktarılan kanal:"},
    {"libnofollow", "Bu kaynağın kanalları izlenemez."},
    {"libfollowed", "Kanala abone olundu:"},
    {"librefreshing", "Kanallar yenileniyor..."},
    {"libnolibrary", "Kitaplık bu oturumda yok."},
    {"libaskunfollow", "Kanal aboneliği silinsin mi?"},
    {"libfeedstatus", "Kanal listesi hatası"},
    {"libfeedreach", "Kanala ulaşılamadı:"},
    {"libfeedbad", "Kanalın yanıtı anlaşılamadı."},
    {"libfeedbadid", "Kanal kimliği geçersiz."},
}};

// Keys are compared exactly, case included: "libHistory" gives "Geçmiş" in code page 1254, while
// "libhistory" gives an empty string.
std::string LibraryDefault(std::string_view key) {
    for (const LangText& text : kLibraryTexts)
        if (text.key == key) return codec::Cp1254FromUtf8(text.turkishUtf8);
    return {};
}

std::string LibraryText(const IniFile& ini, std::string_view langCode, std::string_view key) {
    std::string stored = ini.Lookup(LangSection(langCode), key);
    // A text stored as empty counts as missing, so a caption cannot be blanked through the
    // settings. The fallback ignores langCode: with ENG and no stored "libplay", the caller gets
    // "Oynat".
    return stored.empty() ? LibraryDefault(key) : stored;
}

}  // namespace pelorin
