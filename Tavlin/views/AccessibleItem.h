#pragma once

namespace tavlin::AccessibleItem {

// Qt 6.4 tells assistive technology neither that a control is greyed out nor does anything
// on a push button's Press. Installs, once, the interface of Qt Quick items that does both, in
// front of Qt's own.
void install();

} // namespace tavlin::AccessibleItem
