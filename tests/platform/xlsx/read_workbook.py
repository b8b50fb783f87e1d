"""Reads an .xlsx workbook with openpyxl (a reader independent of the writer)
and prints what a user would find in it as JSON: the sheets in order, and for
each its cells (type, value, number format, bold, indent, and for a formula the
value stored with it), its column widths, its frozen panes and the outline
levels of its rows.

A warning of the reader counts as a fault of the file."""
import datetime
import json
import sys
import warnings

warnings.simplefilter("error")
import openpyxl  # noqa: E402


def plain(value):
    if isinstance(value, datetime.datetime):
        return value.isoformat(sep=" ")
    if isinstance(value, (datetime.date, datetime.time)):
        return value.isoformat()
    return value


def cell_json(cell, stored):
    out = {"t": cell.data_type, "v": plain(cell.value), "f": cell.number_format}
    if cell.font is not None and cell.font.b:
        out["b"] = True
    if cell.alignment is not None and cell.alignment.indent:
        out["i"] = int(cell.alignment.indent)
    if cell.data_type == "f":
        out["c"] = plain(stored.cell(cell.row, cell.column).value)
    return out


def sheet_json(ws, stored):
    rows = [[cell_json(c, stored) for c in row] for row in ws.iter_rows()]
    # A sheet without cells still answers one empty row; it has none.
    if ws.max_row == 1 and ws.max_column == 1 and ws.cell(1, 1).value is None:
        rows = []
    widths = {key: dim.width for key, dim in ws.column_dimensions.items() if dim.customWidth}
    levels = {str(key): dim.outline_level
              for key, dim in ws.row_dimensions.items() if dim.outline_level}
    return {"name": ws.title, "rows": rows, "widths": widths,
            "freeze": ws.freeze_panes or "", "levels": levels}


def main(path):
    # Through a file object: the reader judges a name by its extension, and the
    # export writes whatever name the user typed. Read twice: the formulas,
    # and the values stored with them.
    with open(path, "rb") as f:
        wb = openpyxl.load_workbook(f)
    with open(path, "rb") as f:
        values = openpyxl.load_workbook(f, data_only=True)
    sheets = [sheet_json(ws, values.worksheets[i]) for i, ws in enumerate(wb.worksheets)]
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
