// Given the program's `ask`, makes the `request(name, args)` that the abilities' scripts are handed:
// it asks the program and settles with its answer, `{"value": …}` or `{"error": "<DOMException name>",
// "message": …}`. What it needs of the page's globals is taken now, before the page's scripts run.
(ask) => {
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const Failure = DOMException;
  return (name, args) =>
    new Promise((resolve, reject) => {
      ask(name, stringify(args === undefined ? null : args), (reply) => {
        let answer;
        try {
          answer = parse(reply);
        } catch {
          answer = { error: 'NotAllowedError', message: 'The request was not answered.' };
        }
        if (answer.error) reject(new Failure(answer.message || '', answer.error));
        else resolve(answer.value);
      });
    });
}
