// navigator.setAppBadge and navigator.clearAppBadge for the site's pages: the count (or, with no
// argument, a flag) goes to the program's launcher entry. The argument is converted as the web
// converts an unsigned long long and judged by the program's `rule`; 0 clears the badge.
(request, rule) => {
  if (!isSecureContext || typeof Navigator !== 'function') return;
  const parse = JSON.parse;
  const Wrong = TypeError;
  const rejected = Promise.reject.bind(Promise);
  const then = Promise.prototype.then;

  const set = (contents) => {
    const answer = parse(rule(contents));
    if (answer.error) return rejected(new Wrong(answer.message));
    return then.call(request('app-badge', { count: answer.value }), () => undefined);
  };
  const methods = {
    setAppBadge(contents = undefined) {
      let number;
      try {
        // The web's ToNumber: a BigInt or a Symbol is a TypeError, an object is asked for its value.
        if (contents !== undefined) number = +contents;
      } catch (error) {
        return rejected(error);
      }
      return set(number);
    },
    clearAppBadge() {
      return set(0);
    },
  };
  for (const name of ['setAppBadge', 'clearAppBadge'])
    Object.defineProperty(Navigator.prototype, name,
                          { value: methods[name], writable: true, enumerable: true, configurable: true });
}
