#!/usr/bin/env bash
# Rebuilds the seed corpora in fuzz/corpus/ from the demo server's sample
# pages (pelorin-demo-server --dump-pages) and a few hand-made cases.
# Regression inputs (files named regress-*) are left as they are.
#   fuzz/make_corpus.sh [BUILD_DIR]   (default build-rel; needs pelorin-demo-server)
set -euo pipefail
cd "$(dirname "$0")/.."
server=${1:-build-rel}/bin/pelorin-demo-server
pages=$(mktemp -d)
trap 'rm -rf "$pages"' EXIT
"$server" --dump-pages "$pages"

c=fuzz/corpus
for t in scanning youtube google milliyet ini capture headers remote_address youtube_api dailymotion_api peertube_api archive_api resolve_answer; do
  mkdir -p "$c/$t"
  find "$c/$t" -type f ! -name 'regress-*' -delete
done

for f in "$pages"/*.html; do
  name=$(basename "$f" .html)
  site=${name%%-*}
  cp "$f" "$c/$site/$name.html"
done
for site in youtube google milliyet; do
  cp "tests/data/${site}_example.html" "$c/$site/example.html"
done
printf '<DIV class=results_bottom2>Toplam <STRONG>1.234 </STRONG>\r\n' >"$c/milliyet/hand-bad-total"
printf '<A href="/watch?v=AbCdEfGhIjK">T</A><BR>\r\n<SPAN class=vlabel>Views:</SPAN> 9x9 </DIV><DIV>\r\n' \
  >"$c/youtube/hand-bad-views"
# The scanning target reads a marker first, ended by a backslash and a byte.
cp "$pages/youtube-1.html" "$c/scanning/youtube-1.html"
{ printf 'watch?v=\\\n'; cat "$pages/youtube-2.html"; } >"$c/scanning/youtube-marker"
{ printf 'docid%%3D\\\n'; cat "$pages/google-1.html"; } >"$c/scanning/google-marker"
{ printf '</A>\\\n'; cat "$pages/milliyet-1.html"; } >"$c/scanning/milliyet-marker"
printf 'B>\\\nx<B>a</B>&amp;#39;\xc5\x9fa\r\n">k</A>">\r">"></A>\n\0rest' >"$c/scanning/hand-tidy"
printf '\\\n\r\n\r\r\n\n\n' >"$c/scanning/hand-breaks"

# Capture: the Content-Type value, LF, the body.
cp_site() { { printf '%s\n' "$1"; cat "$pages/$2.html"; } >"$c/capture/$2"; }
cp_site 'text/html; charset=utf-8' youtube-1
cp_site 'text/html' google-1
cp_site 'text/html; charset=windows-1254' milliyet-1
printf '\n<html><head><meta http-equiv="Content-Type" content="text/html; charset=UTF-8"></head>\xc3\xa7\xff</html>' >"$c/capture/hand-meta"
printf 'text/html;charset="utf8"\n\xf0\x9f\x98\x80 \xed\xa0\x80 \xc0\xaf \xe2\x82' >"$c/capture/hand-bad-utf8"
printf 'text/html; charset = \n<meta charset=utf-8>' >"$c/capture/hand-empty-charset"

# Settings file: a byte choosing two entries, the value, LF, the content.
printf '\x09TR\n[LANG]\r\nLANGUAGE=ENG\r\n\r\n[LTR]\r\n; comment\r\nFind=Bulunan\r\nStart=Ba\xfeland\xfd\r\n' >"$c/ini/hand-crlf"
printf '\x11 quoted \n[ltr]\nfind="  x  "\n[HOSTS]\nYoutube=127.0.0.1:8461' >"$c/ini/hand-no-last-break"
printf '\x2a\n\r[LTR\r]]\r=\rFind\r[LTR]\rFind=\r' >"$c/ini/hand-cr-only"
printf '\x00"a"\n\0\0[LANG]\0LANGUAGE=TR\n\xff\xfe[' >"$c/ini/hand-binary"

# Header blocks as libcurl hands them over, a line at a time, then the body.
printf 'HTTP/1.1 302 Found\r\nContent-Type: text/html\r\nLocation: /b\r\n\r\nHTTP/1.1 200 OK\r\ncontent-TYPE:\t text/html; charset=utf-8 \r\n\r\n\xc3\xa7ay' >"$c/headers/hand-redirect"
printf 'HTTP/1.0 200 OK\nContent-Type:\nContent-Type: \x01text/plain\x7f\n\n\xe7ay' >"$c/headers/hand-controls"

# Remote texts: what a maker's server might answer.
printf 'http://127.0.0.1:8461/Pelorin/player.asp\r\n' >"$c/remote_address/hand-player"
printf '  HTTPS://h.example/p?x=1 \t\njavascript:alert(1)' >"$c/remote_address/hand-second-line"
printf 'javascript:alert(document.cookie)' >"$c/remote_address/hand-script"
printf 'file:///etc/passwd\r\n' >"$c/remote_address/hand-file"

# The live source's answers: a search page, a videos page, an error, a duration.
printf '{"kind":"youtube#searchListResponse","nextPageToken":"CDIQAA","items":[{"id":{"kind":"youtube#video","videoId":"aaaaaaaaaaa"}}]}' >"$c/youtube_api/hand-search"
printf '{"items":[{"id":"aaaaaaaaaaa","snippet":{"title":"\xc3\x87ay","tags":["a","b"],"thumbnails":{"default":{"url":"https://i/x.jpg"}}},"contentDetails":{"duration":"PT1H2M3S"},"statistics":{"viewCount":"3000000000"}}]}' >"$c/youtube_api/hand-videos"
printf '{"error":{"code":403,"message":"quota","errors":[{"reason":"quotaExceeded"}]}}' >"$c/youtube_api/hand-error"
printf 'P1DT2H3M4S' >"$c/youtube_api/hand-duration"
# The limits: one id many times, answers at the depth limit and one level
# past it, a loopback host.
printf '{"items":[%s{"id":{"videoId":"b"}}]}' "$(printf '{"id":{"videoId":"a"}},%.0s' $(seq 60))" \
  >"$c/youtube_api/hand-repeated-ids"
for levels in 63 64; do
  printf '{"items":[],"x":%s%s}' "$(printf '[%.0s' $(seq $levels))" "$(printf ']%.0s' $(seq $levels))" \
    >"$c/youtube_api/hand-deep-$((levels + 1))"
done
printf '127.0.0.1' >"$c/youtube_api/hand-loopback"

# Dailymotion's answers: a page, odd fields, an error, and the limits as for
# the live YouTube source.
d=$c/dailymotion_api
printf '{"page":1,"limit":50,"explicit":false,"total":2,"has_more":true,"list":[{"id":"x8abc","title":"\xc3\x87ay \xf0\x9f\x90\xb1","description":null,"duration":3723,"views_total":3000000000,"thumbnail_120_url":"https:\\/\\/s1.dmcdn.net\\/x.jpg","tags":["a","b"]},{"id":"x9"}]}' >"$d/hand-page"
printf '{"has_more":"true","list":[{"id":7},{"id":"a","duration":"253","views_total":-1},{"id":"b","duration":253.5,"views_total":1.5},{"id":"c","duration":315360001,"tags":[1,null,"t"]}]}' >"$d/hand-odd-fields"
printf '{"error":{"code":400,"message":"Unknown field: x","type":"invalid_parameter"}}' >"$d/hand-error"
printf '{"has_more":false,"list":[%s{"id":"b"}]}' "$(printf '{"id":"a"},%.0s' $(seq 60))" >"$d/hand-repeated-ids"
for levels in 63 64; do
  printf '{"list":[],"x":%s%s}' "$(printf '[%.0s' $(seq $levels))" "$(printf ']%.0s' $(seq $levels))" \
    >"$d/hand-deep-$((levels + 1))"
done

# PeerTube's answers: a page, odd fields, an error and the limits.
p=$c/peertube_api
printf '{"total":2,"data":[{"uuid":"9c9de5e8-0a1e-484a-b099-e80766180a6d","shortUUID":"kkGM","name":"\xc3\x87ay","description":null,"duration":3723,"views":3000000000,"tags":["a","b"],"thumbnailPath":"/lazy-static/thumbnails/k.jpg","url":"https://pt.example/w/kkGM","publishedAt":"2024-05-01T10:20:30.000Z","channel":{"name":"c","displayName":"C","host":"pt.example"}},{"uuid":"u2"}]}' >"$p/hand-page"
printf '{"total":"x","data":[{"uuid":7},{"uuid":"a","shortUUID":5,"duration":"253","views":-1,"url":"http://x/w/a"},{"uuid":"b","duration":253.5,"thumbnailUrl":null}]}' >"$p/hand-odd-fields"
printf '{"type":"about:blank","title":"Bad Request","detail":"Invalid count","status":400}' >"$p/hand-error"
printf '{"data":[%s{"uuid":"b"}]}' "$(printf '{"uuid":"a"},%.0s' $(seq 60))" >"$p/hand-repeated-uuids"

# The Internet Archive's answers: a page with lists and HTML, odd fields, an
# error, and descriptions and run times on their own.
a=$c/archive_api
printf '{"responseHeader":{"status":0},"response":{"numFound":2,"start":0,"docs":[{"identifier":"film_1","title":["T","U"],"description":["<p>A &amp; <b>B</b></p>","&#350;&#x131;k"],"downloads":5,"runtime":"1:02:03","publicdate":"2010-03-04T05:06:07Z","creator":["C"],"subject":["a","b"]},{"identifier":"film_2","runtime":"4:13"}]}}' >"$a/hand-page"
printf '{"response":{"numFound":"x","docs":[{"identifier":["a"]},{"identifier":"b","runtime":"4:60","downloads":-3},{"identifier":"c","runtime":253,"title":{"x":1}}]}}' >"$a/hand-odd-fields"
printf '{"error":"Invalid sort"}' >"$a/hand-error"
printf '<p>one &lt;b&gt; &#0; &#xD800; <a href="x">two</a>   three &amp;amp;</p>' >"$a/hand-html"

# The download tool's answers for the player: separate streams with their
# headers and subtitles, one stream, a list, and the limits.
r=$c/resolve_answer
printf '{"title":"Kedi \xc4\x9f","duration":61.6,"http_headers":{"User-Agent":"UA","Referer":"http://h/w"},"requested_formats":[{"url":"http://h/v.m3u8","vcodec":"avc1","acodec":"none","height":720},{"url":"https://h/a.m3u8","vcodec":"none","acodec":"mp4a","http_headers":{"Cookie":"c=1"}}],"subtitles":{"tr":[{"url":"http://h/tr.vtt","ext":"vtt"}],"en":[{"url":"http://h/en.srt","ext":"srt"}]},"automatic_captions":{"az":[{"url":"http://h/az.vtt","ext":"vtt"}]}}' >"$r/hand-streams"
printf '{"url":"http://h/file.flv","title":"t","vcodec":"none","acodec":"mp3","http_headers":{"X":"a\\r\\nY: b","Bad Name":"v"}}' >"$r/hand-one-stream"
printf '{"_type":"playlist","entries":[{"url":"file:///etc/passwd"},{"url":"http://h/2"}]}' >"$r/hand-list"
for levels in 63 64; do
  printf '{"url":"http://h/v","x":%s%s}' "$(printf '[%.0s' $(seq $levels))" "$(printf ']%.0s' $(seq $levels))" \
    >"$r/hand-deep-$((levels + 1))"
done
