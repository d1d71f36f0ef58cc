"""The answer columns of `brisalven --rooms`, in the order the questionnaire asks them: a menu's
choice right after its area or length. Shared by the rooms' tests and bench/rooms_figures.py."""

ENTRIES = [
    "doorWidth",
    "sunArea.NE", "shadingChoice.NE", "sunArea.E", "shadingChoice.E",
    "sunArea.SE", "shadingChoice.SE", "sunArea.S", "shadingChoice.S",
    "sunArea.SW", "shadingChoice.SW", "sunArea.W", "shadingChoice.W",
    "sunArea.NW", "shadingChoice.NW", "sunArea.N",
    "singleGlassArea", "doubleGlassArea",
    "wallLength.NorthOutside", "constructionChoice.NorthOutside",
    "wallLength.OtherOutside", "constructionChoice.OtherOutside",
    "wallLength.Inside", "constructionChoice.Inside",
    "ceilingArea.UninsulatedNoSpace", "ceilingArea.InsulatedNoSpace",
    "ceilingArea.UninsulatedAttic", "ceilingArea.InsulatedAttic", "ceilingArea.OccupiedAbove",
    "floorArea", "persons", "watts",
]


def answer_lines(row):
    """The lines a person types for a row of plain decimal cells (a dict by column): a menu's
    choice only after a nonzero area or length."""
    lines = []
    for i, key in enumerate(ENTRIES):
        if "Choice" in key and float(row.get(ENTRIES[i - 1]) or 0) == 0:
            continue
        lines.append(row.get(key, ""))
    return lines
