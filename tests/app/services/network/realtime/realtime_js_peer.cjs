// The realtime protocol's official JavaScript client (its Protobuf build),
// driven against our test server. Prints one line per event for the test to
// read; "quit" on stdin ends it.
'use strict';
const { Centrifuge } = require('centrifuge/build/protobuf');
const WebSocket = require('ws');

const [url, channel] = process.argv.slice(2);
const out = (line) => process.stdout.write(line + '\n');

const client = new Centrifuge(url, {
  websocket: WebSocket,
  token: 'js-token',
  minReconnectDelay: 100,
  maxReconnectDelay: 200,
  timeout: 5000,
});
client.on('connecting', (ctx) => out(`connecting ${ctx.code}`));
client.on('connected', () => out('connected'));
client.on('disconnected', (ctx) => out(`disconnected ${ctx.code} ${ctx.reason}`));
client.on('error', (ctx) => out(`error ${ctx.error.code} ${ctx.error.message}`));

const sub = client.newSubscription(channel, {
  token: 'js-sub-token',
  positioned: true,
  recoverable: true,
});
sub.on('subscribed', (ctx) => {
  const position = ctx.streamPosition || { offset: '', epoch: '' };
  out(`subscribed recovered=${ctx.recovered} wasRecovering=${ctx.wasRecovering} ` +
      `offset=${position.offset} epoch=${position.epoch}`);
});
sub.on('publication', (ctx) => out(`publication ${Buffer.from(ctx.data).toString('utf8')} ${ctx.offset}`));
sub.on('error', (ctx) => out(`suberror ${ctx.error.code} ${ctx.error.message}`));
sub.subscribe();
client.connect();

process.stdin.on('data', (data) => {
  if (data.toString().includes('quit')) {
    client.disconnect();
    process.exit(0);
  }
});
process.stdin.on('end', () => process.exit(0));
