// navigator.share and navigator.canShare for the site's pages. The page's data is converted here
// as the web converts a ShareData dictionary (members to strings, the address resolved against
// the page's base address by the engine's URL parser, files counted) and judged by the program's
// `rule`, which canShare answers from; share() then asks the program for its share sheet, one at a
// time, and only right after a click or a key press. What it needs of the page's globals is taken
// now, before the page's scripts run.
(request, rule) => {
  if (!isSecureContext || typeof Navigator !== 'function') return;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const Failure = DOMException;
  const Wrong = TypeError;
  const Address = URL;
  const AFile = File;
  const listOf = Array.from;
  const iterator = Symbol.iterator;
  const rejected = Promise.reject.bind(Promise);
  const then = Promise.prototype.then;
  const wellFormed = String.prototype.toWellFormed;
  const baseOf = Object.getOwnPropertyDescriptor(Node.prototype, 'baseURI').get;
  const activation = navigator.userActivation;
  const activeOf = activation && Object.getOwnPropertyDescriptor(Object.getPrototypeOf(activation), 'isActive').get;
  const active = () => !!activeOf && activeOf.call(activation);
  const page = document;

  const text = (value) => {
    const string = `${value}`;
    return wellFormed ? wellFormed.call(string) : string;
  };
  const convert = (data) => {
    if (data === undefined || data === null) return {};
    if (typeof data !== 'object' && typeof data !== 'function') throw new Wrong('The share data is not an object.');
    const converted = {};
    const files = data.files;
    if (files !== undefined) {
      if ((typeof files !== 'object' && typeof files !== 'function') || files === null ||
          typeof files[iterator] !== 'function')
        throw new Wrong('The files to share are not a list.');
      const list = listOf(files);
      for (let i = 0; i < list.length; ++i)
        if (!(list[i] instanceof AFile)) throw new Wrong('What is given to share as a file is not a File.');
      converted.files = list.length;
    }
    for (const name of ['text', 'title', 'url']) {
      const value = data[name];
      if (value !== undefined) converted[name] = text(value);
    }
    if (converted.url !== undefined) {
      try {
        converted.url = new Address(converted.url, baseOf.call(page)).href;
      } catch {
        converted.url = null;
      }
    }
    return converted;
  };
  const judged = (converted) => parse(rule(stringify(converted)));

  let sharing = false;
  const methods = {
    share(data = undefined) {
      let converted;
      try {
        converted = convert(data);
      } catch (error) {
        return rejected(error);
      }
      if (sharing) return rejected(new Failure('The page is sharing already.', 'InvalidStateError'));
      if (!active()) return rejected(new Failure('Sharing needs a click or a key press first.', 'NotAllowedError'));
      const answer = judged(converted);
      if (answer.error === 'TypeError') return rejected(new Wrong(answer.message));
      if (answer.error) return rejected(new Failure(answer.message, answer.error));
      sharing = true;
      return then.call(
        request('share', answer.value),
        () => {
          sharing = false;
        },
        (error) => {
          sharing = false;
          throw error;
        });
    },
    canShare(data = undefined) {
      return !judged(convert(data)).error;
    },
  };
  for (const name of ['share', 'canShare'])
    Object.defineProperty(Navigator.prototype, name,
                          { value: methods[name], writable: true, enumerable: true, configurable: true });
}
