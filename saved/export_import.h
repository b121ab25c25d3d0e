// Export of the saved numbers to a CSV file and import from one, from the
// "文件(&F)" menu.
#pragma once

#include <QDate>
#include <QString>

namespace kesvane {

// Menu "导出单号(&E)…": asks for a file, then exports.
void export_saved_numbers();
// Menu "导入单号(&I)…": asks for a file, then imports.
void import_saved_numbers();

// The file name the export proposes on `day`.
QString export_file_name(const QDate& day);

// The steps after the file dialog; every outcome is told by a message box.
// True when the file was written.
bool export_saved_numbers_to(const QString& path);
// True when records were added.
bool import_saved_numbers_from(const QString& path);

} // namespace kesvane
