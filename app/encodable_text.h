#pragma once

#include <QString>
#include <QValidator>
#include <functional>

#include "document/text_encoding.h"

class QLineEdit;

namespace stravo {

/// Refuses typed text that the document's encoding cannot hold, so that no character is
/// ever stored as something else.
class TEncodableText final : public QValidator {
  public:
    TEncodableText(std::function<TTextEncoding()> encoding, QObject* parent);
    State validate(QString& input, int& pos) const override;
    /// The first character of the last refused text that the encoding lacks.
    QString Refused() const { return refused_; }

  private:
    std::function<TTextEncoding()> encoding_;
    mutable QString refused_;
};

/// Guards `edit` with TEncodableText; a refused keystroke beeps and `onRefused` hears the
/// character.
void RefuseUnencodableTyping(QLineEdit& edit, std::function<TTextEncoding()> encoding,
                             std::function<void(const QString&)> onRefused);

}  // namespace stravo
