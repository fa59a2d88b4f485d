#pragma once

class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace lirva::app::ui {

// Empties `layout` for a rebuild: its items and the widgets they hold go.
void deleteLayoutItems(QLayout &layout);

// A column (a row) of `parent` without margins, its items `spacing` apart.
QVBoxLayout *marginlessColumn(QWidget *parent = nullptr, int spacing = 0);
QHBoxLayout *marginlessRow(QWidget *parent = nullptr, int spacing = 0);

} // namespace lirva::app::ui
