// The program's arrival. The page's head fetched it once and began to compile it as it came
// (see index.html); the run-time instantiates that compilation. When it cannot be had, the
// page says so and what to do, and offers no run.

export const Failure = "The program could not be loaded. Reload the page; if it still fails, " +
  "the page needs a web server: serve its folder (for example with scripts/web) and open " +
  "that address, not the file itself.";

let failed = () => {};
export const whenFailed = (action) => { failed = action; };

// Instantiated at once, not by a task of its own: a program compiled while the page was read
// runs to its first question before the browser lays the page out.
Module.instantiateWasm = (imports, instantiated) => {
  Module.program
    .then((program) => new WebAssembly.Instance(program, imports))
    .then((instance) => instantiated(instance), () => failed());
  return {};
};
