/*
 * Turns a failure into user-facing text: only the failed kind carries its own, the other two use
 * fixed localized sentences.
 */
#include "registration/ServiceFailure.h"

#include "Translations.h"

namespace tavlin {

QString ServiceFailure::description() const
{
    switch (kind_) {
    case Kind::failed:
        return text_;
    case Kind::legacyService:
        return localized("Спершу видаліть службу Tavlin 1.x у розділі «Дозволи».");
    case Kind::cancelled:
        return localized("Дію скасовано.");
    }
    return text_;
}

} // namespace tavlin
