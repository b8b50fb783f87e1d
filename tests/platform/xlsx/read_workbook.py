"""Reads an .xlsx workbook with openpyxl (a reader independent of the writer)
and prints what a user would find in it as JSON: the sheets in order, and for
each its cells (type, value, number format) and its column widths.

A warning of the reader counts as a fault of the file."""
import datetime
import json
import sys
import warnings

warnings.simplefilter("error")
import openpyxl  # noqa: E402


def cell_json(cell):
    value = cell.value
    if isinstance(value, datetime.datetime):
        value = value.isoformat(sep=" ")
    elif isinstance(value, (datetime.date, datetime.time)):
        value = value.isoformat()
    return {"t": cell.data_type, "v": value, "f": cell.number_format}


def sheet_json(ws):
    rows = [[cell_json(c) for c in row] for row in ws.iter_rows()]
    # A sheet without cells still answers one empty row; it has none.
    if ws.max_row == 1 and ws.max_column == 1 and ws.cell(1, 1).value is None:
        rows = []
    widths = {key: dim.width for key, dim in ws.column_dimensions.items() if dim.customWidth}
    return {"name": ws.title, "rows": rows, "widths": widths}


def main(path):
    # Through a file object: the reader judges a name by its extension, and the
    # export writes whatever name the user typed.
    with open(path, "rb") as f:
        wb = openpyxl.load_workbook(f)
        sheets = [sheet_json(ws) for ws in wb.worksheets]
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
