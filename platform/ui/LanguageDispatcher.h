#pragma once
// The language of the module's captions: 1 Portuguese, 2 Spanish, 3 English.
// Forms subscribe to languageChanged and retranslate themselves.
#include <QObject>
#include <QStringList>

namespace zelto::ui {

class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    explicit LanguageDispatcher(QObject* parent = nullptr) : QObject(parent) {}

    static QStringList languageNames() {
        return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
    }
    int activeLanguage() const { return active_; }
    // Numbers outside 1..3 fall back to Portuguese.
    void setActiveLanguage(int language);

signals:
    void languageChanged(int language);

private:
    int active_ = Portuguese;
};

} // namespace zelto::ui
