// Planted for the token check's own test: each line below holds one literal the check must find,
// and the comments hold none that it may count (0xFF00FF00, "#ffffff", Qt::red).
QColor title = AppColors::detail::argb(0xFF17211E);
QColor tick(0x86, 0xE3, 0xB4);
painter.setBrush(Qt::transparent);
label->setStyleSheet("color: #333");
QColor fill = QColor::fromRgb(1, 2, 3);
const QColor outline = QColor(255, 255, 255, 255); /* 0x12345678 */
auto* note = new Tr(text, AppText::body().withSize(12));
const TextStyle hint = TextStyle{12.5, 400, 0, 1.3, AppColors::faint};
font.setPointSize(9);
