/*
 * Chooses a failure's message by its kind: the stored text for failed, a fixed translated sentence
 * for the others.
 */
#include "ServiceFailure.h"

#include "Translations.h"

namespace tavlin {

QString ServiceFailure::description() const
{
    switch (kind_) {
    case Kind::failed:
        return text_;
    case Kind::legacyService:
        return tr("Спершу видаліть службу Tavlin 1.x у розділі «Дозволи».");
    case Kind::cancelled:
        return tr("Дію скасовано.");
    }
    return text_;
}

} // namespace tavlin
