#include "LanguageDispatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

namespace zelto::ui {

LanguageDispatcher::~LanguageDispatcher() {
    removeTranslators();
}

QString LanguageDispatcher::languageSuffix(int language) {
    switch (language) {
    case Spanish:
        return QStringLiteral("es");
    case English:
        return QStringLiteral("en");
    default:
        return QString();
    }
}

void LanguageDispatcher::setActiveLanguage(int language) {
    if (language < Portuguese || language > English)
        language = Portuguese;
    if (language == active_)
        return;
    active_ = language;
    removeTranslators();
    installTranslators();
    emit languageChanged(language);
}

void LanguageDispatcher::removeTranslators() {
    for (QTranslator* t : translators_) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    translators_.clear();
}

void LanguageDispatcher::installTranslators() {
    const QString suffix = languageSuffix(active_);
    if (suffix.isEmpty())
        return; // the screens' own language
    const QDir dir(QStringLiteral(":/i18n"));
    const QStringList files =
        dir.entryList({QStringLiteral("*_%1.qm").arg(suffix)}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        auto* t = new QTranslator;
        if (t->load(dir.filePath(file)) && QCoreApplication::installTranslator(t))
            translators_.push_back(t);
        else
            delete t;
    }
}

} // namespace zelto::ui
