// The page's later part, a script of its own (later.js fetches it once the first question is
// drawn): the worksheet, the house and the links' coding, handed over to the page's first part,
// which holds the run, the keys and the reader.

import * as house from "./house.js";
import * as worksheet from "./worksheet.js";

Module.page.laterArrived({ house, worksheet });
