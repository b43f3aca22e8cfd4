/*
 * Builds the page on which a guest sends a photo and follows it. GuestPageTexts collects the
 * wording, and GuestPageHtml puts it into the markup, partly as data attributes of the body from
 * which the inline script takes its messages. The script posts the photo, remembers the id it gets
 * back and polls for the photo's state. The same nonce must go into GuestPageHtml and into the
 * GuestContentPolicy sent with that page, or the browser runs neither script nor style.
 */
#include "guests/GuestPage.h"

#include "config/LanguageFile.h"

#include <QRandomGenerator>

namespace velmora {

// Each text is looked up by key with its English wording as the fallback. The placeholders %1 and
// %2 stay in the texts: the script fills them in the browser, so a translation must keep them.
GuestPageTexts GuestPageTexts::from(const InterfaceTexts& t) {
    auto m = [&t](const char* key, const char* english) {
        return t.message(QLatin1String(key), QString::fromUtf8(english));
    };
    GuestPageTexts p;
    p.title = m("GuestPageTitle", "Your photo on the wall");
    p.intro = m("GuestPageIntro", "Take a photo or choose one, add your name if you like, and send it.");
    p.take = m("GuestPageTake", "Take a photo");
    p.choose = m("GuestPageChoose", "Choose a photo");
    p.name = m("GuestPageName", "Your name (optional)");
    p.send = m("GuestPageSend", "Send");
    p.sending = m("GuestPageSending", "Sending ...");
    p.queued = m("GuestPageQueued", "Your photo is in the queue.");
    p.waiting = m("GuestPageWaiting", "Waiting to be shown.");
    p.place = m("GuestPagePlace", "Place in the queue: %1");
    p.wait = m("GuestPageWait", "about %1 min");
    p.approved = m("GuestPageApproved", "Approved: it will be on the wall soon.");
    p.rejected = m("GuestPageRejected", "This photo will not be shown.");
    p.onWall = m("GuestPageOnWall", "Your photo is on the wall: column %1, row %2.");
    p.where = m("GuestPageWhere", "Where your photo is on the wall");
    p.tooLarge = m("GuestPageTooLarge", "This photo is too large.");
    p.tooOften = m("GuestPageTooOften", "You sent several photos just now. Please wait a minute.");
    p.notAPicture = m("GuestPageNotAPicture", "This file is not a photo.");
    p.failed = m("GuestPageFailed", "The photo could not be sent. Please try again.");
    return p;
}

GuestPageTexts GuestPageTexts::english() {
    return from(InterfaceTexts{});
}

// A language file that is not found and one that cannot be read end alike, in an empty
// InterfaceTexts and so in English.
GuestPageTexts GuestPageTexts::read(const QString& folder, const QString& name) {
    const QString file = FindLanguageFile(folder, name);
    const std::optional<InterfaceTexts> texts = file.isEmpty() ? std::nullopt : ReadLanguageFile(file);
    return from(texts.value_or(InterfaceTexts{}));
}

// Without a nonce, scripts and styles fall under default-src 'self', which blocks inline ones. The
// script's requests and the where image fall under it in both cases, so they must come from the
// page's own origin.
QByteArray GuestContentPolicy(const QByteArray& nonce) {
    QByteArray policy = "default-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
    if (!nonce.isEmpty()) policy += "; script-src 'nonce-" + nonce + "'; style-src 'nonce-" + nonce + "'";
    return policy;
}

// Four 32-bit numbers from the system's generator give 16 bytes, or 24 characters of base64. That
// alphabet holds no quotes, so the result fits into the header and the attributes as it is.
QByteArray GuestNonce() {
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    return QByteArray(reinterpret_cast<const char*>(random), sizeof random).toBase64();
}

namespace {

// The hidden rule needs its !important because display:block on img would otherwise show the image
// in spite of its hidden attribute. The file inputs are shrunk and transparent, as their labels
// serve as the buttons. The pre-line on #state turns the line breaks that show puts between state,
// place and wait into visible ones.
constexpr const char* Style = R"(
*{box-sizing:border-box}
[hidden]{display:none!important}
body{margin:0;font:17px/1.4 system-ui,sans-serif;background:#111;color:#eee}
main{max-width:30rem;margin:0 auto;padding:1.2rem}
h1{font-size:1.5rem;margin:.2rem 0 .6rem}
.btn,button{display:block;width:100%;margin:.6rem 0;padding:.9rem;border:0;border-radius:.6rem;
font:inherit;font-weight:600;text-align:center;background:#e8a317;color:#111;cursor:pointer}
.alt{background:#333;color:#eee}
button:disabled{opacity:.4}
input[type=file]{position:absolute;width:1px;height:1px;opacity:0}
input[type=text]{width:100%;padding:.7rem;font:inherit;border-radius:.4rem;border:1px solid #555;
background:#222;color:#eee}
progress{width:100%;height:1rem;margin:.6rem 0}
#chosen{color:#aaa;overflow-wrap:anywhere}
#msg{font-weight:600}
p{text-wrap:pretty}
#msg,#state{text-wrap:balance}
#state{white-space:pre-line}
img{display:block;max-width:100%;margin-top:.6rem;border-radius:.4rem}
)";

// After a 201 the id is stored and follow polls it, 4 s after each answer and 8 s after a network
// error. Polling ends at a 404, which also forgets the id, or when show returns false for a
// rejected photo. A failed upload keeps the chosen file, so Send works again. Waits are rounded up
// to minutes, at least 1: 61 s reads as 2. The where image is fetched anew only when column or row
// change. The text must not contain a closing parenthesis followed by a double quote, which ends
// the literal, nor a closing script tag.
constexpr const char* Script = R"(
(function () {
  var body = document.body;
  function t(key) { return body.getAttribute('data-' + key) || ''; }
  function fill(text, a, b) { return text.split('%1').join(a).split('%2').join(b); }
  function el(id) { return document.getElementById(id); }
  var form = el('f'), send = el('send'), bar = el('bar'), msg = el('msg'), state = el('state'),
      where = el('where'), chosen = el('chosen'), base = location.pathname;
  var file = null, timer = null, shown = '', key = 'photo ' + base;
  // Phones drop pages left in the background: the photo sent last is followed again on return.
  function remember(id) {
    try { if (id) localStorage.setItem(key, id); else localStorage.removeItem(key); } catch (err) {}
  }
  function pick(e) {
    if (!e.target.files || !e.target.files[0]) return;
    file = e.target.files[0];
    chosen.textContent = file.name;
    send.disabled = false;
  }
  el('take').addEventListener('change', pick);
  el('choose').addEventListener('change', pick);
  // On a small phone the answers lie below the form: each new one is brought into view.
  function reveal(node) {
    if (node.scrollIntoView) node.scrollIntoView({block: 'nearest'});
  }
  function tell(text) {
    if (state.textContent === text) return;
    state.textContent = text;
    reveal(state);
  }
  where.addEventListener('load', function () { reveal(where); });
  function settle(text) {
    bar.hidden = true;
    msg.textContent = text;
    send.disabled = !file;
    reveal(msg);
  }
  form.addEventListener('submit', function (e) {
    e.preventDefault();
    if (!file) return;
    var data = new FormData();
    data.append('name', el('name').value);
    data.append('photo', file);
    var x = new XMLHttpRequest();
    x.open('POST', base + '/photos');
    x.upload.onprogress = function (p) {
      if (p.lengthComputable) bar.value = Math.round(100 * p.loaded / p.total);
    };
    x.onload = function () {
      if (x.status === 201) {
        var id = '';
        try { id = JSON.parse(x.responseText).id; } catch (err) {}
        file = null;
        form.reset();
        chosen.textContent = '';
        settle(t('queued'));
        if (id) {
          remember(id);
          follow(id);
        }
        return;
      }
      settle(x.status === 413 ? t('toolarge') : x.status === 429 ? t('toooften') :
             x.status === 415 ? t('notapicture') : t('failed'));
    };
    x.onerror = function () { settle(t('failed')); };
    send.disabled = true;
    bar.value = 0;
    bar.hidden = false;
    msg.textContent = t('sending');
    x.send(data);
  });
  function show(id, s) {
    if (s.state === 'waiting' || s.state === 'approved') {
      // An approved photo is the one in the show's queue: its place and wait come with it.
      var parts = [t(s.state)];
      if (s.queuePlace > 0) parts.push(fill(t('place'), s.queuePlace));
      if (s.estimatedWaitSeconds >= 0) parts.push(fill(t('wait'), Math.max(1, Math.ceil(s.estimatedWaitSeconds / 60))));
      tell(parts.join('\n'));
    } else if (s.state === 'rejected') {
      tell(t('rejected'));
      where.hidden = true;
      return false;
    } else if (s.state === 'onwall') {
      tell(fill(t('onwall'), s.column, s.row));
      var at = s.column + '-' + s.row;
      if (at !== shown) {
        shown = at;
        where.src = base + '/photos/' + encodeURIComponent(id) + '/where.jpg?at=' + at;
        where.hidden = false;
      }
    }
    return true;
  }
  function follow(id) {
    clearTimeout(timer);
    shown = '';
    where.hidden = true;
    state.textContent = '';
    function poll() {
      var x = new XMLHttpRequest();
      x.open('GET', base + '/photos/' + encodeURIComponent(id));
      x.onload = function () {
        var more = x.status !== 404;
        if (!more) remember('');
        if (x.status === 200) {
          try { more = show(id, JSON.parse(x.responseText)); } catch (err) {}
        }
        if (more) timer = setTimeout(poll, 4000);
      };
      x.onerror = function () { timer = setTimeout(poll, 8000); };
      x.send();
    }
    poll();
  }
  var last = null;
  try { last = localStorage.getItem(key); } catch (err) {}
  if (last) follow(last);
})();
)";

// Escapes the double quote but not the single one, so attributes filled with it must stay in
// double quotes.
QByteArray Esc(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

// Only the texts are escaped; lang and nonce go in as they are, so the caller must pass values
// that need no escaping.
QByteArray GuestPageHtml(const GuestPageTexts& t, const QByteArray& lang, const QByteArray& nonce) {
    QByteArray page;
    page.reserve(8192);
    page += "<!DOCTYPE html>\n<html lang=\"" + lang +
            "\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
            "<title>" +
            Esc(t.title) + "</title><style nonce=\"" + nonce + "\">" + Style + "</style></head>\n";
    // The names must match those the script passes to t(), which returns an empty text for one
    // that is missing. "waiting" and "approved" are also state words of the status answer, since
    // show looks them up by s.state.
    const std::pair<const char*, const QString*> data[] = {
        {"sending", &t.sending},
        {"queued", &t.queued},
        {"waiting", &t.waiting},
        {"place", &t.place},
        {"wait", &t.wait},
        {"approved", &t.approved},
        {"rejected", &t.rejected},
        {"onwall", &t.onWall},
        {"toolarge", &t.tooLarge},
        {"toooften", &t.tooOften},
        {"notapicture", &t.notAPicture},
        {"failed", &t.failed},
    };
    page += "<body";
    for (const auto& [key, text] : data)
        page += QByteArray(" data-") + key + "=\"" + Esc(*text) + "\"";
    // The script finds these elements by id as soon as it runs, so the ids must stay in step with
    // it and the script must come last in the body. The capture attribute asks a phone for its
    // camera, while the second input offers stored pictures. Send starts disabled until a file is
    // picked; maxlength limits the name in the browser only.
    page += ">\n<main>\n<h1>" + Esc(t.title) + "</h1>\n<p>" + Esc(t.intro) +
            "</p>\n"
            "<form id=\"f\">\n"
            "<label class=\"btn\" for=\"take\">" +
            Esc(t.take) +
            "</label>"
            "<input id=\"take\" type=\"file\" accept=\"image/*\" capture>\n"
            "<label class=\"btn alt\" for=\"choose\">" +
            Esc(t.choose) +
            "</label>"
            "<input id=\"choose\" type=\"file\" accept=\"image/*\">\n"
            "<p id=\"chosen\"></p>\n"
            "<label for=\"name\">" +
            Esc(t.name) +
            "</label>"
            "<input id=\"name\" type=\"text\" maxlength=\"100\" autocomplete=\"nickname\">\n"
            "<button id=\"send\" type=\"submit\" disabled>" +
            Esc(t.send) +
            "</button>\n"
            "</form>\n"
            "<progress id=\"bar\" max=\"100\" value=\"0\" hidden></progress>\n"
            "<p id=\"msg\" role=\"status\" aria-live=\"polite\"></p>\n"
            "<p id=\"state\" aria-live=\"polite\"></p>\n"
            "<img id=\"where\" alt=\"" +
            Esc(t.where) +
            "\" hidden>\n"
            "</main>\n<script nonce=\"" +
            nonce + "\">" + Script + "</script>\n</body></html>\n";
    return page;
}

} // namespace velmora
