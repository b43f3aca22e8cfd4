#pragma once
// The pure side of the language files: reading the 350 interface texts, listing the languages
// beside the program and building the item lists of the combo boxes. No widgets here.

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace velmora {

class InterfaceTexts {
public:
    static constexpr int Count = 350;
    static constexpr int FirstUpdateText = 250;
    static constexpr int UpdateTextCount = 25;

    // Text n (1..350); an empty string outside that range.
    const QString& text(int n) const;
    // Update-dialog text k (0..24), a copy of text 250 + k taken before padding.
    const QString& updateText(int k) const;
    // True until a language file has filled the table: every text is empty.
    bool isEmpty() const;

    // Sets text n (ignored outside 1..350); texts 250..274 also set the update-dialog table.
    void setText(int n, const QString& value);

    // The caption of a control that no numbered text names, from section "Captions" keyed by the
    // control's name, matched without regard to case like every INI key. Empty when not given.
    QString caption(const QString& controlName) const;
    // An empty value removes the entry, so a blank line in a file never blanks a control.
    void setCaption(const QString& controlName, const QString& value);
    bool hasCaptions() const { return !captions_.isEmpty(); }

    // A message that no numbered text holds, from section "Messages" by its key (without regard to
    // case); english when the language does not give it.
    QString message(const QString& key, const QString& english) const;
    void setMessage(const QString& key, const QString& value);

private:
    std::array<QString, Count> texts_;
    std::array<QString, UpdateTextCount> updateTexts_;
    QHash<QString, QString> captions_; // keys folded to lower case
    QHash<QString, QString> messages_; // keys folded to lower case
};

// Reads section "Interface", keys 1..350 (a missing key gives an empty text), then pads the texts
// that sit in tight captions; then the optional sections "Captions" and "Messages". nullopt, with
// the reason in *error, when the file does not exist, cannot be opened, is too large, or holds no
// numbered text at all (random bytes would otherwise blank every caption).
std::optional<InterfaceTexts> ReadLanguageFile(const QString& path, QString* error = nullptr);

// The language names ("*.lan" files without their extension) of a folder, sorted without regard
// to case (ties in case order), since the folder order on Linux means nothing to the operator.
QStringList ListLanguageNames(const QString& folder);

// The file of a language: name + ".lan" in the folder, matched without regard to case when no
// file has the exact name (stored names were written on case-blind file systems). Empty when
// there is none or when the name would leave the folder.
QString FindLanguageFile(const QString& folder, const QString& name);

// The menu caption of language entry number (from 1): "%d.  %s".
QString LanguageMenuCaption(int number, const QString& name);

// Item lists of the combo boxes refilled when a language is applied.
QStringList EngineItems(const InterfaceTexts& texts);
QStringList MaskItems(const InterfaceTexts& texts);
QStringList FlyItems(const InterfaceTexts& texts);
QStringList DynamicItems(const InterfaceTexts& texts);        // 63 items: masks, movement x path, vibrate
QStringList SceneItems(const InterfaceTexts& texts, int box); // scenario boxes 1..6; empty otherwise

} // namespace velmora
