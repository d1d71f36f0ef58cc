/* The plain C program that bench/rooms_figures.py measures `brisalven --rooms` against: it
 * reads the same CSV file (a header naming the answers, then one room a line; no quoted cells),
 * reads each cell with strtof, forms the same products and sums in binary32 in the same order,
 * and writes one CSV row a room with the same numbers (printf's %.7g), then the house total.
 *
 *     rooms_peer [--totals] FILE > rows.csv
 *
 * With --totals it writes only each room's total, tonnage and kilowatts: the least a batch
 * can write, for a second figure.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Turns a CSV of rooms, from a named file or standard input, into computed loads. main matches the
   header cells against answer_names once to build column_of; after that each non-blank line is
   split in place, compute fills a room record from its cells, and main prints the record and adds
   its total to the house. The cell pointers reach into the single line buffer, so a row must be
   printed before the next fgets overwrites it. */
enum { ANSWERS = 32, MAX_COLUMNS = 64, MAX_LINE = 1 << 16 };

/* compute takes its answers in exactly this order, so a change here needs the same change there
   and in ANSWERS. */
static const char* const answer_names[ANSWERS] = {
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
};

/* Rows follow the sides in answer_names from NE to NW, columns are choices 1 to 3: an SW area of
   10 with choice 2 takes 45 and gains 450. */
static const float shading[7][3] = {
    {60, 25, 20}, {80, 40, 25}, {75, 30, 20}, {75, 35, 20},
    {110, 45, 30}, {150, 65, 45}, {120, 50, 35},
};
static const float walls[3][2] = {{30, 20}, {60, 30}, {30, 30}};
static const float ceilings[5] = {19, 8, 12, 5, 3};

/* Every field of a room, in the order written. */
struct room {
    /* Members must stay floats or arrays of floats, since main prints the struct as one run of 72
       floats. */
    float door_width, door_gain;
    float sun_area[8], shading_choice[7], sun_factor[7], sun_gain[8], sun_total;
    float single_area, double_area, single_gain, double_gain, conduction_total;
    float wall_length[3], construction_choice[3], wall_factor[3], wall_gain[3], wall_total;
    float ceiling_area[5], ceiling_gain[5], ceiling_total;
    float floor_area, floor_gain, structure_total;
    float persons, people_gain, watts, electrical_gain, total;
    float tonnage, kilowatts;
};

/* A column the header lacks (-1), a cell missing from a short row (NULL) and an empty cell read as
   zero. */
static float cell_value(char** cells, int column) {
    return column < 0 || cells[column] == NULL ? 0.0f : strtof(cells[column], NULL);
}

static void compute(struct room* r, char** cells, const int* column_of) {
    int a = 0;
    /* The same record serves row after row, and the branches below leave fields unset when an area
       or length is zero. */
    memset(r, 0, sizeof *r);
    r->door_width = cell_value(cells, column_of[a++]);
    r->door_gain = r->door_width * 300.0f;
    for (int o = 0; o < 7; ++o) {
        r->sun_area[o] = cell_value(cells, column_of[a++]);
        /* Read even when the area is zero, so that a moves past the choice; otherwise the later
           answers would shift by one. */
        const float choice = cell_value(cells, column_of[a++]);
        if (r->sun_area[o] != 0.0f) {
            r->shading_choice[o] = choice;
            /* Comparing with whole values keeps the index within 0 to 2. A choice of 4 or 1.5 is
               recorded, but its factor and gain stay zero. */
            if (choice == 1.0f || choice == 2.0f || choice == 3.0f)
                r->sun_factor[o] = shading[o][(int)choice - 1];
            r->sun_gain[o] = r->sun_area[o] * r->sun_factor[o];
        }
    }
    /* North has no choice cell; its area counts as the gain unchanged. */
    r->sun_area[7] = cell_value(cells, column_of[a++]);
    r->sun_gain[7] = r->sun_area[7];
    r->sun_total = r->sun_gain[0];
    /* Float addition rounds at each step, so regrouping this sum could change the last digits. */
    for (int o = 1; o < 8; ++o) r->sun_total = r->sun_total + r->sun_gain[o];
    r->single_area = cell_value(cells, column_of[a++]);
    r->double_area = cell_value(cells, column_of[a++]);
    r->single_gain = r->single_area * 14.0f;
    r->double_gain = r->double_area * 7.0f;
    r->conduction_total = r->single_gain + r->double_gain;
    for (int w = 0; w < 3; ++w) {
        r->wall_length[w] = cell_value(cells, column_of[a++]);
        const float choice = cell_value(cells, column_of[a++]);
        if (r->wall_length[w] != 0.0f) {
            r->construction_choice[w] = choice;
            if (choice == 1.0f || choice == 2.0f) r->wall_factor[w] = walls[w][(int)choice - 1];
            r->wall_gain[w] = r->wall_factor[w] * r->wall_length[w];
        }
    }
    r->wall_total = r->wall_gain[0] + r->wall_gain[1] + r->wall_gain[2];
    for (int c = 0; c < 5; ++c) {
        r->ceiling_area[c] = cell_value(cells, column_of[a++]);
        r->ceiling_gain[c] = r->ceiling_area[c] * ceilings[c];
    }
    r->ceiling_total = r->ceiling_gain[0];
    for (int c = 1; c < 5; ++c) r->ceiling_total = r->ceiling_total + r->ceiling_gain[c];
    r->floor_area = cell_value(cells, column_of[a++]);
    r->floor_gain = r->floor_area * 3.0f;
    r->structure_total = r->door_gain + r->sun_total + r->conduction_total + r->wall_total +
                         r->ceiling_total + r->floor_gain;
    r->persons = cell_value(cells, column_of[a++]);
    r->people_gain = r->persons * 600.0f;
    r->watts = cell_value(cells, column_of[a++]);
    r->electrical_gain = r->watts * 3.41f;
    r->total = r->structure_total + r->people_gain + r->electrical_gain;
    r->tonnage = r->total / 12000.0f;
    /* 1000 watts alone gain 3410, which comes out here as 1 kilowatt. */
    r->kilowatts = r->total / 3410.0f;
}

/* Splits a line at its commas, in place; returns the number of cells. */
static int split(char* line, char** cells) {
    int count = 0;
    char* at = line;
    for (;;) {
        /* Counting goes on past MAX_COLUMNS though no pointer is stored, so callers must check
           both limits. Empty cells are kept: "a,,b" gives 3. */
        if (count < MAX_COLUMNS) cells[count] = at;
        ++count;
        char* comma = strchr(at, ',');
        if (comma == NULL) break;
        *comma = '\0';
        at = comma + 1;
    }
    return count;
}

static void chomp(char* line) {
    size_t length = strlen(line);
    /* Takes off LF and CRLF alike; a leftover "\r" would keep the last header name from matching. */
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = '\0';
}

int main(int argc, char** argv) {
    const int totals_only = argc > 1 && strcmp(argv[1], "--totals") == 0;
    /* totals_only is 0 or 1 and doubles as the shift: with the flag, the path is argv[2]. */
    const char* path = argc > 1 + totals_only ? argv[1 + totals_only] : NULL;
    FILE* in = path != NULL ? fopen(path, "r") : stdin;
    if (in == NULL) {
        perror(path);
        return 2;
    }
    static char line[MAX_LINE];
    char* cells[MAX_COLUMNS];
    int column_of[ANSWERS];
    int room_column = -1;
    if (fgets(line, sizeof line, in) == NULL) return 2;
    chomp(line);
    const int columns = split(line, cells);
    for (int a = 0; a < ANSWERS; ++a) {
        column_of[a] = -1;
        /* There is no break, so of two columns with the same name the last one counts. */
        for (int c = 0; c < columns && c < MAX_COLUMNS; ++c)
            if (strcmp(cells[c], answer_names[a]) == 0) column_of[a] = c;
    }
    for (int c = 0; c < columns && c < MAX_COLUMNS; ++c)
        if (strcmp(cells[c], "room") == 0) room_column = c;

    fputs("room,totalBtuPerHour,tonnage,kilowatts,status,message,fields\r\n", stdout);
    float house = 0.0f;
    struct room r;
    while (fgets(line, sizeof line, in) != NULL) {
        chomp(line);
        if (line[0] == '\0') continue;
        const int count = split(line, cells);
        /* cells still holds the previous row's pointers; NULL makes the columns a short row lacks
           read as zero. */
        for (int c = count; c < columns && c < MAX_COLUMNS; ++c) cells[c] = NULL;
        compute(&r, cells, column_of);
        house = house + r.total;
        /* The comma after "done" leaves the message empty; the fields below bring their own
           leading commas. */
        printf("%s,%.7g,%.7g,%.7g,done,", room_column >= 0 && cells[room_column] ? cells[room_column] : "",
               r.total, r.tonnage, r.kilowatts);
        if (totals_only) {
            fputs("\r\n", stdout);
            continue;
        }
        const float* field = &r.door_width;
        const size_t fields = sizeof r / sizeof(float);
        for (size_t i = 0; i < fields; ++i) printf(",%.7g", field[i]);
        fputs("\r\n", stdout);
    }
    printf(",%.7g,%.7g,%.7g,total,\r\n", house, house / 12000.0f, house / 3410.0f);
    /* Buffered output may fail only when flushed, so the result is checked here; 4 tells this from
       the input failures, which return 2. */
    return fflush(stdout) == 0 ? 0 : 4;
}
