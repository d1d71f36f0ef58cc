// Before the run-time's own start: it instantiates the program that the page's head began to
// fetch and compile (see index.html), and falls back to a plain download when the server does
// not call it application/wasm.
Module.instantiateWasm = (imports, instantiated) => {
  const file = "brisalven.wasm";
  (Module.compiling || Promise.reject())
    .catch(() => fetch(file).then((response) => response.arrayBuffer()).then(WebAssembly.compile))
    .then((program) => WebAssembly.instantiate(program, imports))
    .then((instance) => instantiated(instance), () => {
      document.getElementById("status").textContent = "The program could not be loaded.";
    });
  return {};
};
