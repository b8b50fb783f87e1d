#include "LanguageDispatcher.h"

namespace zelto::ui {

void LanguageDispatcher::setActiveLanguage(int language) {
    if (language < Portuguese || language > English)
        language = Portuguese;
    if (language == active_)
        return;
    active_ = language;
    emit languageChanged(language);
}

} // namespace zelto::ui
