/*
 * Tells the user how a check for updates ended, in a dialog that looks after itself once opened.
 */
#include "UpdateAnswer.h"

#include "Translations.h"

#include <QMessageBox>
#include <QPushButton>

namespace tavlin {

void showUpdateAnswer(AppUpdater& updater, AppUpdater::Outcome outcome)
{
    // Has no parent and must outlive this call, since open() returns at once; WA_DeleteOnClose
    // frees it.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Tavlin"), QString());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(localized("Закрити"), QMessageBox::RejectRole); // in our words, not Qt's
    switch (outcome) {
    case AppUpdater::Outcome::newer: {
        // With nothing found any more, the version is left empty instead of dereferencing an empty
        // result.
        box->setText(localized("Доступна нова версія Tavlin: %1.").arg(updater.found() ? updater.found()->version : QString()));
        QPushButton* open = box->addButton(localized("Відкрити сторінку випуску"), QMessageBox::AcceptRole);
        // With the updater as context, the connection ends if the updater goes before the dialog.
        QObject::connect(open, &QPushButton::clicked, &updater, [&updater] { updater.showUpdate(); });
        break;
    }
    case AppUpdater::Outcome::upToDate:
        box->setText(localized("У вас найновіша версія Tavlin."));
        break;
    case AppUpdater::Outcome::couldNotCheck:
        box->setIcon(QMessageBox::Warning);
        box->setText(localized("Не вдалося перевірити оновлення. Спробуйте пізніше."));
        break;
    }
    box->open();
}

} // namespace tavlin
