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
