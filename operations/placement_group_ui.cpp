/*
 * Builds the group of three exclusive radio buttons and a position field, and reads the choice
 * back from the buttons, which are its only store.
 */
#include "operations/placement_group_ui.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "operations/number_field_ui.h"

namespace stravo {

namespace {
constexpr int kPositionWidth = 60;
}  // namespace

TPlacementGroup::TPlacementGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent),
      // Created top to bottom, which is also the order of the Tab key.
      prefix_(new QRadioButton(QStringLiteral("Prefix"), this)),
      suffix_(new QRadioButton(QStringLiteral("Suffix"), this)),
      atPosition_(new QRadioButton(QStringLiteral("At Position"), this)),
      position_(new TNumberField(1, 100, this)) {
    // Qt makes radio buttons of one parent exclusive, so checking another clears this one and one
    // is chosen from the start.
    prefix_->setChecked(true);
    position_->setFixedWidth(kPositionWidth);
    position_->Edit()->setAccessibleName(QStringLiteral("Position"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(prefix_, 0, 0);
    grid->addWidget(suffix_, 1, 0);
    grid->addWidget(atPosition_, 2, 0);
    grid->addWidget(position_, 2, 1);
    // The empty third column takes the spare width, which keeps the field beside its button.
    grid->setColumnStretch(2, 1);
}

PlaceMode TPlacementGroup::Mode() const {
    if (suffix_->isChecked()) return PlaceMode::Suffix;
    if (atPosition_->isChecked()) return PlaceMode::AtPosition;
    return PlaceMode::Prefix;
}

}  // namespace stravo
