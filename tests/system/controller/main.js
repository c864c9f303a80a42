// A Matter controller with a fabric of its own, which commissions and then drives one node.
// `__init__.py` starts it and describes its requests.
//
// Usage: node main.js STORAGE_DIR
// Input: a line of JSON for each request, {"operation": NAME, ...arguments}.
// Output: a line for each answer, {"result": ...} or {"error": ...}, and for each report of a
// subscription, {"subscription": ID, "reports": [...]}. The log goes to standard error.

import { X509Certificate } from "node:crypto";
import { createInterface } from "node:readline";

import {
  ControllerBehavior, Environment, Logger, NodeId, Seconds, ServerNode,
} from "@matter/main";
import * as clusters from "@matter/main/clusters";
import {
  ClientInteraction, DclCertificateService, Invoke, PeerSet, Read, Subscribe, Write,
} from "@matter/main/protocol";
import { QrPairingCodeCodec } from "@matter/main/types";

// JSON has no bytes, and JavaScript reads no integer beyond 53 bits from it.
function encode(key, value) {
  const original = this[key];
  if (original instanceof Uint8Array) return { $bytes: Buffer.from(original).toString("hex") };
  return typeof value === "bigint" ? { $int: value.toString() } : value;
}

function decode(_, value) {
  if (value?.$bytes !== undefined) return new Uint8Array(Buffer.from(value.$bytes, "hex"));
  return value?.$int !== undefined ? BigInt(value.$int) : value;
}

function emit(message) {
  process.stdout.write(JSON.stringify(message, encode) + "\n");
}

/** Turns [endpoint, cluster, item] into a path. Names and numbers both do; null is a wildcard. */
function toPath(kind, [endpoint, cluster, item]) {
  const idOf = (name, table) => (typeof name === "string" ? table[name].id : (name ?? undefined));
  return {
    endpointId: endpoint ?? undefined,
    clusterId: idOf(cluster, clusters),
    [`${kind}Id`]: idOf(item, clusters[cluster]?.[`${kind}s`]),
  };
}

function toQuery({ attributes = [], events = [], fabric_filtered = true }) {
  return {
    attributes: attributes.map((path) => toPath("attribute", path)),
    events: events.map((path) => ({ ...toPath("event", path), isUrgent: true })),
    fabricFilter: fabric_filtered,
  };
}

async function collect(chunks) {
  const items = [];
  for await (const chunk of chunks) {
    for await (const item of chunk) items.push(item);
  }
  return items;
}

async function toReports(chunks) {
  return (await collect(chunks)).map(({ path, value, status, number }) => ({
    kind: path.eventId === undefined ? "attribute" : "event",
    path: [path.endpointId, path.clusterId, path.attributeId ?? path.eventId],
    value, status, number,
  }));
}

// The declaration is one for testing, and the root was made a moment ago. All else is a failure.
const EXPECTED_FINDINGS = ["CertificationTypeTest", "PaaTrustStoreTimeMismatch"];

/** Knows one root and one signer of certification declarations, and asks nobody about others. */
class TrustStore extends DclCertificateService {
  async trust(root, signer) {
    await this.construction;
    await this.addCertificate(root, "PAA", { isProduction: true });
    const key = new X509Certificate(signer).publicKey.export({ type: "spki", format: "der" });
    this.signerKey = new Uint8Array(key.subarray(-65));
  }

  async lookupCdSigner() {
    return { publicKey: this.signerKey, isTestSigner: false };
  }
}

Logger.destinations.default.write = (text) => console.error(text);
Logger.format = "plain";
Logger.level = "debug";

const environment = Environment.default;
environment.vars.set("storage.path", process.argv[2]);
const trustStore = new TrustStore(environment, { offline: true, updateInterval: null });
const controller = await ServerNode.create(ServerNode.RootEndpoint.with(ControllerBehavior), {
  id: "controller",
  network: { port: 0, ipv4: false },
  commissioning: { enabled: false },
  controller: { adminFabricLabel: `Test ${process.pid}` },
});
await controller.start();

let node;
let address;
const peer = () => controller.env.get(PeerSet).for(address);

/** Straight to the node or to a group, past the copy of the node's state that the library keeps. */
function client(group) {
  const target = group ? { ...address, nodeId: NodeId.fromGroupId(group) } : address;
  const { exchangeProvider } = controller.env.get(PeerSet).for(target);
  return new ClientInteraction({ environment: controller.env, address: target, exchangeProvider });
}

const operations = {
  async discover({ seconds, ...filter }) {
    const found = await controller.peers.discover({ ...filter, timeout: Seconds(seconds) });
    return found.map(({ state }) => state.commissioning);
  },

  async commission({ code, root, signer }) {
    await trustStore.trust(root, signer);
    const qr = code.startsWith("MT:") && QrPairingCodeCodec.decode(code)[0];
    const fromQr = { passcode: qr.passcode, longDiscriminator: qr.discriminator };
    node = await controller.peers.commission({
      ...(qr ? fromQr : { pairingCode: code }),
      autoSubscribe: false,
      onAttestationFailure: (findings) =>
        findings.every(({ type }) => EXPECTED_FINDINGS.includes(type)) || JSON.stringify(findings),
    });
    address = node.peerAddress;
    return { node_id: peer().fabric.nodeId, fabric_index: node.fabricIndexOnPeer };
  },

  async read(query) {
    return toReports(client().read({ ...Read(toQuery(query)), includeKnownVersions: true }));
  },

  async subscribe({ id, ...query }) {
    await client().subscribe({
      ...Subscribe({
        ...toQuery(query),
        keepSubscriptions: true,
        minIntervalFloor: Seconds(0),
        maxIntervalCeiling: Seconds(60),
      }),
      updated: async (chunks) => emit({ subscription: id, reports: await toReports(chunks) }),
    });
  },

  async write({ path: [endpoint, cluster, attributes], value }) {
    const attribute = Write.Attribute({ endpoint, cluster: clusters[cluster], attributes, value });
    const statuses = await client().write(Write(attribute));
    return statuses.find(({ status }) => status !== 0) ?? {};
  },

  async invoke({ path: [endpoint, cluster, command], fields, timed, group }) {
    const [outcome] = await collect(client(group).invoke(Invoke({
      commands: [{ endpoint: endpoint ?? undefined, cluster: clusters[cluster], command, fields }],
      timed,
      suppressResponse: group !== undefined,
      skipValidation: true,
    })));
    return { status: outcome?.status, cluster_status: outcome?.clusterStatus, data: outcome?.data };
  },

  async learn_group_key({ group, key_set }) {
    const { groups } = peer().fabric;
    await groups.setFromGroupKeySet(key_set);
    groups.groupKeyIdMap.set(group, key_set.groupKeySetId);
  },

  async open_window({ seconds }) {
    return (await node.openEnhancedCommissioningWindow(Seconds(seconds))).manualPairingCode;
  },

  async forget_sessions() {
    await peer().disconnect(new Error("The test says that the session is gone"));
  },
};

for await (const line of createInterface({ input: process.stdin })) {
  const { operation, ...parameters } = JSON.parse(line, decode);
  try {
    emit({ result: (await operations[operation](parameters)) ?? null });
  } catch (error) {
    console.error(error);
    const causes = (e) => (e ? [e.message, ...[e.cause, ...(e.errors ?? [])].flatMap(causes)] : []);
    const { code: status, clusterCode: cluster_status } = error;
    emit({ error: causes(error).join(": "), status, cluster_status });
  }
}
process.exit();
