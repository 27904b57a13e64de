#pragma once

#include <QGroupBox>

#include "operations/placement.h"

class QRadioButton;

namespace stravo {

class TNumberField;

/// The group that chooses where text goes in a line: "Prefix" (chosen at first), "Suffix", or
/// "At Position" with the position's number field (1 to 100) on its line. Without Q_OBJECT:
/// it adds no signal, and shows itself as the group box it is.
class TPlacementGroup : public QGroupBox {
  public:
    TPlacementGroup(const QString& title, QWidget* parent);

    /// The choice.
    PlaceMode Mode() const;

    QRadioButton* PrefixButton() const { return prefix_; }
    QRadioButton* SuffixButton() const { return suffix_; }
    QRadioButton* AtPositionButton() const { return atPosition_; }
    /// The position that "At Position" takes.
    TNumberField* Position() const { return position_; }

  private:
    QRadioButton* prefix_;
    QRadioButton* suffix_;
    QRadioButton* atPosition_;
    TNumberField* position_;
};

}  // namespace stravo
