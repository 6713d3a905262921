#pragma once
// The typing limit of an edit (EM_LIMITTEXT). Like Windows it stops the user, not the program:
// text set from code is kept whole, and DDV_MaxChars then refuses it. Counts UTF-8 bytes, as the
// stored text does.
class QLineEdit;

void SetEditLimit(QLineEdit* edit, int maxBytes, bool digitsOnly);
// 0 when there is no limit.
int EditLimitOf(const QLineEdit* edit);
