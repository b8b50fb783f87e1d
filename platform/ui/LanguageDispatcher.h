#pragma once
// The language of the module's captions: 1 Portuguese, 2 Spanish, 3 English.
// Portuguese is the language the screens are written in; for the other two the
// dispatcher installs one translator per compiled translation file of that
// language found under the resource folder ":/i18n" (each library adds its own
// files there, named <library>_es.qm and <library>_en.qm). Beside them, for
// every language, Qt's own translation (qt_pt_BR, qt_es, qt_en), so that the
// print dialog and the standard buttons speak the same language. Installing a
// translator sends QEvent::LanguageChange to every window, and each window
// sets its texts again; languageChanged is for what is not a widget.
#include <QObject>
#include <QStringList>
#include <vector>

class QTranslator;

namespace zelto::ui {

class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    explicit LanguageDispatcher(QObject* parent = nullptr) : QObject(parent) {}
    ~LanguageDispatcher() override;

    static QStringList languageNames() {
        return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
    }
    int activeLanguage() const { return active_; }
    // Numbers outside 1..3 fall back to Portuguese.
    void setActiveLanguage(int language);
    // The file-name suffix of a language's translations ("es", "en"); empty for Portuguese.
    static QString languageSuffix(int language);
    // The language of Qt's own translations ("pt_BR", "es", "en").
    static QString qtLanguage(int language);

signals:
    void languageChanged(int language);

private:
    void removeTranslators();
    void installTranslators();

    int active_ = Portuguese;
    bool installed_ = false; // the first choice installs, even of Portuguese
    std::vector<QTranslator*> translators_;
};

} // namespace zelto::ui
