// The clipboard of the site's frames. Given `request` and `takePicture`, which hands over once the
// picture the program read for the paste about to happen ({ type, name, bytes } or null). What it
// needs of the page's globals is taken now, before the page's scripts run.
(request, takePicture) => {
  const define = Object.defineProperty;
  const describe = Object.getOwnPropertyDescriptor;
  const listen = EventTarget.prototype.addEventListener;
  const Transfer = DataTransfer;
  const FileOf = File;
  const BlobOf = Blob;
  // The asynchronous clipboard is only in secure contexts; the paste's picture is in all.
  const Item = typeof ClipboardItem === 'function' ? ClipboardItem : null;
  const Reader = typeof Clipboard === 'function' ? Clipboard : null;
  const Failure = DOMException;
  const Bytes = Uint8Array;
  const decode = atob;
  const call = Function.prototype.call.bind(Function.prototype.call);
  const clipboardData = describe(ClipboardEvent.prototype, 'clipboardData').get;
  const transferTypes = describe(Transfer.prototype, 'types').get;
  const transferFiles = describe(Transfer.prototype, 'files').get;
  const transferItems = describe(Transfer.prototype, 'items').get;
  const getData = Transfer.prototype.getData;
  const setData = Transfer.prototype.setData;
  const addItem = DataTransferItemList.prototype.add;
  const activation = navigator.userActivation;
  const isActive = activation ? describe(Object.getPrototypeOf(activation), 'isActive').get : null;

  // A paste shows the picture the program handed over in its clipboardData: its files and items
  // hold it beside what the engine gives, and the engine's own paste goes on unless the page
  // cancels the event. Another frame's paste, or none at all, leaves the picture for no later one.
  const forget = () => { takePicture(); };
  listen.call(window, 'paste', (event) => {
    const picture = takePicture();
    const data = picture && call(clipboardData, event);
    if (!data) return;
    const shown = new Transfer();
    for (const type of call(transferTypes, data)) {
      if (type === 'Files') continue;
      try {
        call(setData, shown, type, call(getData, data, type));
      } catch {}
    }
    call(addItem, call(transferItems, shown), new FileOf([picture.bytes], picture.name, { type: picture.type }));
    const files = call(transferFiles, shown);
    const items = call(transferItems, shown);
    const types = call(transferTypes, shown);
    define(data, 'files', { get: () => files, configurable: true });
    define(data, 'items', { get: () => items, configurable: true });
    define(data, 'types', { get: () => types, configurable: true });
  }, true);
  listen.call(window, 'keyup', forget, true);
  listen.call(window, 'mousedown', forget, true);

  // Reading asks the user, and only right after a user act, as the engine asks for its other
  // permissions; refused, or without a user act, NotAllowedError.
  const notAllowed = () => Promise.reject(new Failure('Reading the clipboard needs a user act and the user\'s leave.',
                                                      'NotAllowedError'));
  const acted = () => !isActive || call(isActive, activation);
  const readClipboard = (what) => (acted() ? request('clipboard-read', what) : notAllowed());
  const picture = (text) => {
    const raw = decode(text);
    const bytes = new Bytes(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  };
  const methods = {
    read() {
      return readClipboard({ picture: true }).then((contents) => {
        const parts = {};
        if (typeof contents.text === 'string') parts['text/plain'] = new BlobOf([contents.text], { type: 'text/plain' });
        if (typeof contents.png === 'string') parts['image/png'] = new BlobOf([picture(contents.png)], { type: 'image/png' });
        return Object.keys(parts).length ? [new Item(parts)] : [];
      });
    },
    readText() {
      return readClipboard({ picture: false }).then((contents) => (typeof contents.text === 'string' ? contents.text : ''));
    },
  };
  if (Reader && Item) {
    for (const name of ['read', 'readText'])
      define(Reader.prototype, name, { value: methods[name], writable: true, configurable: true, enumerable: true });
  }
}
