// A test session's shell answers the tests' Eval calls, which it refuses to other callers.
function init() {
  return {
    enable() { global.context.unsafe_mode = true; },
    disable() { global.context.unsafe_mode = false; },
  };
}
