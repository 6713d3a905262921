/*
 * Keeps an edit's limit and digits-only rule in a validator attached to it, so that the validator
 * is also where the limit is read back from.
 */
#include "Platform/Ui/EditLimit.h"

#include <QLineEdit>
#include <QValidator>

namespace {

class LimitValidator : public QValidator {
public:
    LimitValidator(QObject* parent, int maxBytes, bool digitsOnly)
        : QValidator(parent), m_maxBytes(maxBytes), m_digitsOnly(digitsOnly) {}

    State validate(QString& input, int&) const override {
        // With a limit of 4, three two-byte letters make 6 bytes and are refused. 0 or less skips
        // the check.
        if (m_maxBytes > 0 && input.toUtf8().size() > m_maxBytes)
            return Invalid;
        if (m_digitsOnly)
            for (QChar ch : input)
                if (!ch.isDigit())
                    return Invalid;
        return Acceptable;
    }

    int m_maxBytes;
    bool m_digitsOnly;
};

} // namespace

void SetEditLimit(QLineEdit* edit, int maxBytes, bool digitsOnly) {
    if (!edit)
        return;
    // setValidator does not delete the old validator, which would otherwise stay as a child of the
    // edit.
    delete edit->validator();
    edit->setValidator(new LimitValidator(edit, maxBytes, digitsOnly));
}

int EditLimitOf(const QLineEdit* edit) {
    auto* limit = edit ? dynamic_cast<const LimitValidator*>(edit->validator()) : nullptr;
    return limit ? limit->m_maxBytes : 0;
}
