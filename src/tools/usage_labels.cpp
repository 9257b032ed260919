#include "tools/usage_labels.h"

#include <QLabel>

namespace {

// The longest shortest-form of a percentage from 0 to 100: seventeen
// significant digits below 1.
const QString widest_number = QStringLiteral("0.00000000000000000");

}  // namespace

void keep_width_steady(QLabel *label)
{
    QString widest = label->text();
    widest.replace(QLatin1Char('0'), widest_number);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 2 * label->margin()
                           + label->contentsMargins().left() + label->contentsMargins().right());
}
